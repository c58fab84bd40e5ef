// The pair numbers that have any file in the working directory, under any of
// its four names, for a pass to get past a count far beyond them.
#pragma once

#include <cstdint>
#include <vector>

#include "disk.h"
#include "source_naming.h"

namespace pairconv {

class PairsPresent {
 public:
  // The data names are those of `naming`.
  explicit PairsPresent(Disk& disk, const SourceNaming& naming = default_naming())
      : disk_(disk), naming_(naming) {}

  // The first pair number from `pair` on with a file present, or INT64_MAX
  // when none is. The directory is read once, at the first question; when
  // it cannot be read, every pair counts as present (nothing is skipped).
  std::int64_t first_from(std::int64_t pair);

 private:
  Disk& disk_;
  const SourceNaming& naming_;
  bool listed_ = false;
  bool readable_ = false;
  std::vector<std::int64_t> pairs_;  // sorted, each once
};

}  // namespace pairconv
