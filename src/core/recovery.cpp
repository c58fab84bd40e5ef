#include "recovery.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "recovery_steps.h"
#include "text_writer.h"
#include "wording.h"

namespace pairconv {

std::string interruption_message(const StoppedRun& run, ShellFamily family) {
  std::string message = "interrupted after " + with_thousands(run.renames_tried) + " of " +
                        with_thousands(2 * std::int64_t{run.count}) + " renames";
  if (run.dry_run) {
    return message + "; nothing was changed";
  }
  std::string program = kProgram;
  std::string preamble;
  if (run.directory) {
    if (const auto in_quotes = quote_for_shell(*run.directory, family)) {
      program += " -C " + *in_quotes;
    } else {
      // The name itself is left out for sh, where it would not copy either.
      preamble = family == ShellFamily::kPosix
                     ? "; no quoting of the directory's name is safe to paste into sh (it is not "
                       "UTF-8 and ends in a line break), so run these in that directory"
                     : "; no quoting of \"" + *run.directory +
                           "\" is safe to paste into cmd or PowerShell, so run these in that "
                           "directory";
    }
  }
  program += naming_option_for_shell(run.naming, family).value_or("");
  if (const std::string left_out = naming_left_out(run.naming, family); !left_out.empty()) {
    preamble += "; " + left_out;
  }
  const PassWayOut way_out = pass_way_out(run.undo, run.count, run.last_pair_moved, run.recorded);
  const std::string forward = program + way_out.finish;
  if (way_out.roll_back.empty()) {
    return message + preamble + "; to finish: " + forward + "; nothing to roll back";
  }
  std::string backward;
  for (const std::string& options : way_out.roll_back) {
    backward += backward.empty() ? "" : " && ";
    backward += program;
    backward += options;
  }
  return message + preamble + "; to finish: " + forward + "; to roll back: " + backward;
}

}  // namespace pairconv
