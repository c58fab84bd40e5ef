// The rename pass: moves every pair from 1 up to the count between the data
// naming (n.in, n.ans, or the one --from gives) and the converted naming
// (.n.in, .n.out), one file at a time, input file first, pair n finished
// before pair n + 1.
#pragma once

#include <cstdint>
#include <functional>

#include "disk.h"
#include "naming.h"

namespace pairconv {

// What became of one file of the pass.
struct RenameResult {
  SysError error = 0;             // zero when the file is under its new name now
  bool already_in_place = false;  // it was there before the pass came to it
  bool not_found = false;         // it failed for want of the file
};

// Performs one rename. The real one is rename_no_replace (or, to resume an
// interrupted run, one that first looks at what is on disk); tests pass one
// that records the calls.
using RenameOperation = std::function<RenameResult(const char* from, const char* to)>;

// Told of every rename as it is tried, with its outcome.
using RenameListener =
    std::function<void(const char* from, const char* to, const RenameResult& result)>;

// Asked before each rename; true ends the pass there.
using StopCheck = std::function<bool()>;

// How a pass gets past a count far beyond the pairs present without trying
// each missing file: once `kMissingPairsNamed` pairs in a row had no file,
// `next_present(pair)` gives the first pair number from `pair` on that has
// any file present (anything beyond the last pair when none has), and the
// pairs between are told to `skipped` at once, each counted as two failed
// renames. Its cost is that of looking at the directory, not of the count.
struct AbsentPairs {
  std::function<std::int64_t(std::int64_t pair)> next_present;
  std::function<void(std::int64_t first, std::int64_t last)> skipped;
};
inline constexpr int kMissingPairsNamed = 10;

struct PassSummary {
  std::int64_t succeeded = 0;
  // Of those, the files this pass moved itself (not found in place already).
  std::int64_t moved = 0;
  // The highest pair this pass moved a file of itself (one found in place
  // already does not count): what rolling the pass back must reach.
  std::int64_t last_pair_moved = 0;
  std::int64_t failed = 0;
  bool stopped = false;  // the stop check ended the pass before its last rename

  [[nodiscard]] std::int64_t tried() const { return succeeded + failed; }
};

// Runs the pass for pairs `first_pair` up to and including `last_pair`
// (nothing when last_pair < first_pair). A failed rename is reported to the
// listener and the pass goes on with the next file, unless `stop_requested`
// (when given) says to stop: the rename in progress always completes. The
// data names are those of `naming`.
PassSummary run_rename_pass(Direction direction, int first_pair, int last_pair,
                            const RenameOperation& rename, const RenameListener& listener,
                            const StopCheck& stop_requested = nullptr,
                            const AbsentPairs* absent = nullptr,
                            const SourceNaming& naming = default_naming());

}  // namespace pairconv
