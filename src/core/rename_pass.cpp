#include "rename_pass.h"

namespace pairconv {

PassSummary run_rename_pass(Direction direction, int first_pair, int last_pair,
                            const RenameOperation& rename, const RenameListener& listener,
                            const StopCheck& stop_requested) {
  PassSummary summary;
  // Returns false, without renaming, once a stop has been asked for.
  std::int64_t pair = first_pair;
  const auto attempt = [&](const char* from, const char* to) {
    if (stop_requested && stop_requested()) {
      summary.stopped = true;
      return false;
    }
    const RenameResult result = rename(from, to);
    ++(result.error == 0 ? summary.succeeded : summary.failed);
    if (result.error == 0) {
      summary.last_pair_moved = pair;
    }
    listener(from, to, result);
    return true;
  };
  PairNames names;
  // A 64-bit pair number, so that a last pair of INT_MAX ends the loop
  // instead of overflowing it.
  for (; pair <= last_pair; ++pair) {
    names.set_pair(pair);
    if (!attempt(names.source(direction, Role::kInput), names.target(direction, Role::kInput)) ||
        !attempt(names.source(direction, Role::kAnswer), names.target(direction, Role::kAnswer))) {
      break;
    }
  }
  return summary;
}

}  // namespace pairconv
