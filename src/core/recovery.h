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
#include "shell_quoting.h"
#include "source_naming.h"

namespace pairconv {

// A run stopped by a request before its last rename.
struct StoppedRun {
  std::optional<std::string> directory;  // -C as the user gave it
  bool undo = false;
  bool dry_run = false;
  int count = 0;                // the count of the stopped run
  std::optional<int> recorded;  // what .info recorded when an undo started
  std::int64_t renames_tried = 0;
  std::int64_t last_pair_moved = 0;        // the highest pair the run moved a file of
  SourceNaming naming = default_naming();  // --from, repeated in the commands
};

// The message (without the program name) for a stopped run.
std::string interruption_message(const StoppedRun& run, ShellFamily family);

}  // namespace pairconv
