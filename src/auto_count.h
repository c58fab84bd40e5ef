// Counting the pairs present in a directory, for --count=auto.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "rename_pass.h"

namespace pairconv {

struct PresentPairs {
  enum class Status {
    kOk,       // pairs 1..count are complete and nothing numbered lies beyond
    kNoPairs,  // not even pair 1 is complete, and no other numbered file exists
    kStray,    // `stray` is a numbered file beyond the complete pairs
  };
  Status status = Status::kNoPairs;
  int count = 0;      // the complete pairs 1..count
  std::string stray;  // with kStray: the first such file in pass order
};

// Hands every name in a directory to the visitor it is given.
using DirectoryLister = std::function<SysError(const std::function<void(std::string_view)>&)>;

// Finds the largest k such that the source files of pairs 1..k (n.in and
// n.ans, or .n.in and .n.out for an undo) are all listed, and checks that no
// other source file of a later pair is. Numbers are read as the pass writes
// them: plain decimal, no sign, no leading zeros.
SysError count_present_pairs(Direction direction, const DirectoryLister& list_directory,
                             PresentPairs& result);

}  // namespace pairconv
