// --check: whether a directory holds a complete converted set that agrees
// with its manifest, told without changing anything, without claiming the
// directory and without making a file.
#pragma once

#include "directory_run.h"
#include "options.h"

namespace pairconv {

// Reads the directory `work.disk` has entered and reports what keeps it
// from being a complete converted set: a manifest that is missing, torn or
// no manifest; a converted file of a pair up to its count missing; a file
// under a data name of `options.from` left; a converted file beyond the
// count. The outcome's status is 0 for a complete set, 1 otherwise.
DirectoryOutcome check_directory(const Options& options, const DirectoryWork& work);

}  // namespace pairconv
