#include "rename_pass.h"

#include <algorithm>

namespace pairconv {

PassSummary run_rename_pass(Direction direction, int first_pair, int last_pair,
                            const RenameOperation& rename, const RenameListener& listener,
                            const StopCheck& stop_requested, const AbsentPairs* absent,
                            const SourceNaming& naming) {
  PassSummary summary;
  // A 64-bit pair number, so that a last pair of INT_MAX ends the loop
  // instead of overflowing it.
  std::int64_t pair = first_pair;
  int files_missing = 0;  // of this pair
  // Returns false, without renaming, once a stop has been asked for.
  const auto attempt = [&](const char* from, const char* to) {
    if (stop_requested && stop_requested()) {
      summary.stopped = true;
      return false;
    }
    const RenameResult result = rename(from, to);
    files_missing += result.not_found ? 1 : 0;
    ++(result.error == 0 ? summary.succeeded : summary.failed);
    if (result.error == 0 && !result.already_in_place) {
      summary.last_pair_moved = pair;
      ++summary.moved;
    }
    listener(from, to, result);
    return true;
  };
  PairNames names(first_pair, naming);
  int pairs_missing = 0;  // in a row, up to this one
  for (; pair <= last_pair; ++pair) {
    names.set_pair(pair);
    files_missing = 0;
    if (!attempt(names.source(direction, Role::kInput), names.target(direction, Role::kInput)) ||
        !attempt(names.source(direction, Role::kAnswer), names.target(direction, Role::kAnswer))) {
      break;
    }
    pairs_missing = files_missing == 2 ? pairs_missing + 1 : 0;
    if (absent != nullptr && pairs_missing >= kMissingPairsNamed && pair < last_pair) {
      const std::int64_t next =
          std::min<std::int64_t>(absent->next_present(pair + 1), std::int64_t{last_pair} + 1);
      if (next > pair + 1) {
        absent->skipped(pair + 1, next - 1);
        summary.failed += 2 * (next - 1 - pair);
        pair = next - 1;
      }
      pairs_missing = 0;
    }
  }
  return summary;
}

}  // namespace pairconv
