#include "recovery_steps.h"

namespace pairconv {

namespace {

// The options that go on from where a run stopped, with its count:
// " --resume --count=N".
std::string resumed_with_count(int count) {
  return " --resume --count=" + std::to_string(count);
}

// The conversions, each a pairconv's options, that give back what an undo
// took away. Converting again is not harmless beyond the pairs it moved (a
// pair that was never converted would be), so it goes only as far as the
// undo got (`last_pair_moved`); then .info is written back with the count it
// `recorded` (its pairs are in place by then, so that run only writes the
// manifest). None when it moved nothing and found no .info.
std::vector<std::string> conversions_undoing_an_undo(std::int64_t last_pair_moved,
                                                     std::optional<int> recorded) {
  const auto moved = static_cast<int>(last_pair_moved);
  if (!recorded) {
    return moved == 0 ? std::vector<std::string>{} : std::vector{resumed_with_count(moved)};
  }
  if (moved <= *recorded) {
    return {resumed_with_count(*recorded)};
  }
  return {resumed_with_count(moved), resumed_with_count(*recorded)};
}

}  // namespace

PassWayOut pass_way_out(bool undo, int count, std::int64_t last_pair_moved,
                        std::optional<int> recorded) {
  if (!undo) {
    // Undoing every pair is harmless beyond the ones moved: a file already
    // under its data name counts as in place.
    return {resumed_with_count(count), {" --undo" + resumed_with_count(count)}};
  }
  return {" --undo" + resumed_with_count(count),
          conversions_undoing_an_undo(last_pair_moved, recorded)};
}

}  // namespace pairconv
