// Counting the pairs present in a directory, for --count=auto.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "rename_pass.h"

namespace pairconv {

// Which of its four names a file of a pair has.
enum class PairFile : std::uint8_t {
  kDataInput = 1,        // n.in
  kDataAnswer = 2,       // n.ans
  kConvertedInput = 4,   // .n.in
  kConvertedAnswer = 8,  // .n.out
};

struct PresentPairs {
  enum class Status {
    kOk,       // pairs 1..count are complete and nothing numbered lies beyond
    kNoPairs,  // not even pair 1 is complete, and no other numbered file exists
    kStray,    // `stray` is a numbered file beyond the complete pairs
  };
  Status status = Status::kNoPairs;
  int count = 0;            // the complete pairs 1..count
  std::string stray;        // with kStray: the first such file in pass order
  bool lacks_input = true;  // pair count + 1 lacks its input file (else its answer file)
  // The first file, in pass order, named the other way (converted ones when
  // converting, unconverted ones when undoing): a sign of an interrupted run.
  std::string other_naming;
};

// Hands every name in a directory to the visitor it is given.
using DirectoryLister = std::function<SysError(const std::function<void(std::string_view)>&)>;

// Whether the file listed as `listed` is also reached by the name `folded`
// (its letters in lower case): true on a filesystem that ignores case.
using CaseCheck = std::function<bool(std::string_view listed, const std::string& folded)>;

// Finds the largest k such that pairs 1..k are all complete, and checks that
// no numbered file of a later pair is listed. A pair is complete when its
// source files are there (n.in and n.ans, or .n.in and .n.out for an undo);
// with `resume`, when its input file is there under either of its two names,
// and its answer file too. Numbers are read as the pass writes them: plain
// decimal, no sign, no leading zeros. A name in other letter case counts
// when `same_file_ignoring_case` says it reaches the same file.
//
// Memory stays small however large the directory: half a byte per pair
// number up to half the number of entries (no complete run can be longer).
SysError count_present_pairs(Direction direction, bool resume,
                             const DirectoryLister& list_directory,
                             const CaseCheck& same_file_ignoring_case, PresentPairs& result);

}  // namespace pairconv
