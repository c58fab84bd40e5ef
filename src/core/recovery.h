// The way out of an interrupted run: the message that says how far it got,
// with the commands that finish it and that roll it back, written so that
// the user's shell runs them as printed on the intended directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conventions.h"

namespace pairconv {

// `word` as every shell of the family reads it back: bare when it holds only
// letters, digits and marks that never need quoting, quoted otherwise. For
// sh, a word that is not UTF-8 is made by printf from octal escapes
// ("$(printf 'caf\351')"), since a UTF-8 terminal would show its bytes, and
// copy them, as U+FFFD. Nothing when no quoting is safe: cmd expands %NAME%
// and PowerShell $name even inside double quotes, and no quote mark stops
// either; $(...) drops the line breaks a word ends in.
std::optional<std::string> quote_for_shell(std::string_view word, ShellFamily family);

// A run stopped by a request before its last rename.
struct StoppedRun {
  std::optional<std::string> directory;  // -C as the user gave it
  bool undo = false;
  bool dry_run = false;
  int count = 0;                // the count of the stopped run
  std::optional<int> recorded;  // what .info recorded when an undo started
  std::int64_t renames_tried = 0;
  std::int64_t last_pair_moved = 0;  // the highest pair the run moved a file of
};

// The message (without the program name) for a stopped run.
std::string interruption_message(const StoppedRun& run, ShellFamily family);

// Where one directory of a run with directory operands stood when the run
// was stopped: done (its pass ended, clean or not) or stopped in its pass.
struct TouchedDirectory {
  std::string name = {};  // as the user gave it
  bool in_progress = false;
  int count = 0;
  std::optional<int> recorded = {};  // what .info recorded when an undo started
  std::int64_t renames_tried = 0;
  std::int64_t last_pair_moved = 0;
};

// A run with directory operands stopped by a request.
struct StoppedArchive {
  std::optional<std::string> directory = {};  // -C as the user gave it
  bool undo = false;
  bool dry_run = false;
  // How the directories not started get their count: "--count=12",
  // "--count=auto", or nothing when an undo reads each one's manifest.
  std::string count_option = {};
  std::int64_t directories = 0;                // named, in all
  std::vector<TouchedDirectory> touched = {};  // in the order given
  std::vector<std::string> not_started = {};   // in the order given
};

// The message lines (without the program name) for a stopped run with
// directory operands: how far it got, then one command that finishes
// exactly what is left and one that rolls back exactly what was done.
std::vector<std::string> archive_interruption_message(const StoppedArchive& run,
                                                      ShellFamily family);

}  // namespace pairconv
