// What a run makes of its claim on the directory: whether it goes on, and
// what it says about the claim.
#pragma once

#include <string>
#include <string_view>

#include "disk.h"

namespace pairconv {

struct ClaimVerdict {
  bool go_on = true;
  std::string message = {};  // for standard error; empty when there is nothing to say
  std::string reason = {};   // when it does not go on: why, naming no directory
};

// `directory` is the directory as the user named it. Another run holding it
// stops this one, and so does a claim this process cannot make for want of
// file descriptors. A directory that cannot be locked does not: a filesystem
// that cannot lock is said under -v (`verbose`), a directory this user may
// not read (mode 0311) always, as the user can change that.
ClaimVerdict judge_claim(const DirectoryClaim& claim, std::string_view directory, bool verbose,
                         const Disk& disk);

}  // namespace pairconv
