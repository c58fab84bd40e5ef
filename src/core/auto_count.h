// Counting the pairs present in a directory, for --count=auto.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "disk.h"
#include "naming.h"
#include "source_naming.h"

namespace pairconv {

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

// Finds the largest k such that pairs 1..k are all complete, and checks that
// no numbered file of a later pair is listed. A pair is complete when its
// source files are there (n.in and n.ans, or .n.in and .n.out for an undo);
// with `resume`, when its input file is there under either of its two names,
// and its answer file too. Numbers are read as the pass writes them: plain
// decimal, no sign, no leading zeros, and data names as `naming` writes
// them. A name in other letter case counts when it reaches the same file as
// its exact name, as on a filesystem that ignores case.
//
// Memory stays small however large the directory: half a byte per pair
// number up to half the number of entries (no complete run can be longer).
SysError count_present_pairs(Direction direction, bool resume, Disk& disk, PresentPairs& result,
                             const SourceNaming& naming = default_naming());

// Why the pairs present give no count (any status but kOk), as one message
// in the terms of the run; `quoted` names a file for it. `manifest_present`
// tells whether .info is there, which says whether a run that found the
// other naming was interrupted: a conversion writes it last, an undo
// removes it last.
std::string refusal_message(const PresentPairs& present, Direction direction, bool resume,
                            const std::function<std::string(std::string_view)>& quoted,
                            const SourceNaming& naming = default_naming(),
                            bool manifest_present = false);

// A naming other than the one in use whose pair 1 is in the directory.
struct NamingPresent {
  SourceNaming naming;
  int count = 0;      // its complete pairs from 1
  bool whole = true;  // nothing numbered in it lies beyond them
};

// The common namings, other than `in_use`, that the directory holds pair 1
// of, complete: the number zero-padded to some width (01.in), answers named
// .out, a prefix before the number (tree1.in), or any of these together,
// and the default naming; the ones whose every pair is complete first.
// Read off the names present, so that a hint names only what is there.
std::vector<NamingPresent> common_namings_present(Disk& disk, const SourceNaming& in_use);

// For a message: how to convert the set in `present` (not empty), each
// naming's option as the shells of `family` read it back: "'01.in' and
// '01.ans' begin a set named otherwise: to convert its 3 pairs, add
// --from=%02d.in,%02d.ans". Empty when no option can be pasted there.
std::string naming_hint(const std::vector<NamingPresent>& present, ShellFamily family,
                        const std::function<std::string(std::string_view)>& quoted);

}  // namespace pairconv
