// The way out of an interrupted run over many directories: how far it got,
// and the commands that finish and roll back exactly what it did, grouped
// into one pairconv a set of options, or, where they would not fit a screen,
// the same command with --resume and a list of the directories changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conventions.h"
#include "recovery.h"
#include "source_naming.h"

namespace pairconv {

// Where one directory of a run with directory operands stood when the run
// was stopped: done (its pass ended, clean or not) or stopped in its pass.
struct TouchedDirectory {
  std::string name = {};  // as the user gave it
  bool in_progress = false;
  // Its pass ended clean: its .info is this run's, and holds its count.
  bool clean = false;
  // This run moved a file in it or took away its manifest; the roll-back
  // leaves alone what an earlier run did in the others.
  bool changed = false;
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
  SourceNaming naming = default_naming();      // --from, repeated in every command
  std::int64_t directories = 0;                // named, in all
  std::vector<TouchedDirectory> touched = {};  // in the order given
  std::vector<std::string> not_started = {};   // in the order given
  // The directories came on standard input (--files0-from=-), so that the
  // same command run again would not get them again.
  bool directories_from_input = false;
};

// The directories a stopped run did not finish (those in progress, then
// those not started), NUL-terminated, as --files0-from reads them; and how
// many they are.
std::string unfinished_list(const StoppedArchive& run);
std::int64_t unfinished_count(const StoppedArchive& run);

// The message lines (without the program name) for a stopped run with
// directory operands: how far it got, then one command that finishes
// exactly what is left and one that rolls back exactly what was done.
std::vector<std::string> archive_interruption_message(const StoppedArchive& run,
                                                      ShellFamily family);

// The longest command line cmd.exe takes; a printed command is never longer,
// so that it can be pasted on every system.
inline constexpr std::size_t kLongestCommand = 8191;
// The most lines the way out takes, and the most characters in all, so
// that it stays on one screen (24 rows of 80 columns, and some to spare).
inline constexpr std::size_t kMostWayOutLines = 8;
inline constexpr std::size_t kMostWayOutCharacters = 1600;

// Whether the message fits a screen and each of its commands a command line.
bool fits_a_screen(const std::vector<std::string>& lines);

// The directories a stopped run changed that roll back by the same steps
// (each one pairconv's options, as " --undo --resume --count=12"), as a
// list for --files0-from: each name ended by a NUL. The printed commands
// and the lists follow this one rule.
struct RollBackGroup {
  std::vector<std::string> steps = {};
  std::string names = {};
  std::int64_t directories = 0;
};
//
// `by_manifest`: a conversion's directories that came out clean are rolled
// back by one undo that reads each one's count from the .info this run
// wrote, which rolls back the same; the others are grouped by their steps.
// So an archive whose directories hold many counts (--count=auto) needs
// few lists.
std::vector<RollBackGroup> roll_back_groups(const StoppedArchive& run, bool by_manifest = false);

// The lists of a roll-back, one a group, where they went (in the order of
// the groups), or why they could not be written.
struct RollBackLists {
  std::vector<RollBackGroup> groups = {};
  std::vector<std::string> paths = {};
  std::string error = {};  // the reason, when one could not be written
  // Where the directories came on standard input: the list of those not
  // finished (unfinished_list), when it could be written.
  std::optional<std::string> unfinished_path = {};
};

// The message lines for a stopped run too large to name its directories:
// how far it got, that the same command with --resume finishes it (or,
// where the directories came on standard input, the command that finishes
// them through their list), and the commands that roll back, each through
// the list of its group in `lists`.
std::vector<std::string> archive_interruption_message_by_list(const StoppedArchive& run,
                                                              ShellFamily family,
                                                              const RollBackLists& lists);

}  // namespace pairconv
