/*
 * Translates the outcome of a directory claim into a verdict for the caller: go on silently, go on
 * with a warning, or stop with a message and a reason. It only builds text and prints nothing
 * itself.
 */
#include "directory_claim.h"

#include "console.h"

namespace pairconv {

ClaimVerdict judge_claim(const DirectoryClaim& claim, std::string_view directory, bool verbose,
                         const Disk& disk) {
  switch (claim.outcome) {
    case DirectoryClaim::Outcome::kHeld:
      return {};
    case DirectoryClaim::Outcome::kHeldElsewhere:
      return {
          .go_on = false,
          .message = "another pairconv is working in " + quoted(directory) +
                     (claim.holder != 0 ? " (process " + std::to_string(claim.holder) + ")" : "") +
                     "; nothing was changed",
          .reason = "another pairconv was working in it"};
    case DirectoryClaim::Outcome::kFailed:
      // A run that goes on would rename everything, then fail to write its
      // manifest for the same want.
      return {.go_on = false,
              .message = "cannot lock " + quoted(directory) + " against other runs (" +
                         disk.describe_error(claim.error) + "); nothing was changed",
              .reason = "cannot lock it against other runs: " + disk.describe_error(claim.error)};
    // Of the four outcomes only this one leaves the switch, for the code below to decide whether
    // it deserves a message.
    case DirectoryClaim::Outcome::kUnsupported:
      break;
  }
  // Both returns from here keep go_on at its default of true, so verbose changes what is said, not
  // whether the run continues.
  if (!verbose && !disk.is_permission_denied(claim.error)) {
    return {};
  }
  return {.message = "cannot lock " + quoted(directory) + " against other runs (" +
                     disk.describe_error(claim.error) + "); going on without the lock"};
}

}  // namespace pairconv
