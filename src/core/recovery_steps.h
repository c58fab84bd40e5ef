// The rule both ways out of an interruption follow, for one directory alone
// and for each directory of an archive: the options that finish its pass,
// and the steps that roll it back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pairconv {

// How one stopped pass is finished and rolled back, as pairconv's options
// (" --resume --count=12"): one run finishes it; the roll-back is a run per
// step, each after the one before succeeded, and none when there is
// nothing to roll back.
struct PassWayOut {
  std::string finish;
  std::vector<std::string> roll_back;
};

// For a pass in `undo` direction over `count` pairs that moved files up to
// pair `last_pair_moved`, an undo having found `recorded` in .info.
PassWayOut pass_way_out(bool undo, int count, std::int64_t last_pair_moved,
                        std::optional<int> recorded);

}  // namespace pairconv
