// A run with directory operands: each directory worked in as a run with
// -C would, several at a time, and one account at the end of those that did
// not come out clean, or of how far an interrupted run got.
#pragma once

#include "console.h"
#include "options.h"
#include "progress.h"
#include "run.h"

namespace pairconv {

// Directories worked in at a time when --jobs is not given, for a machine
// of `processors`: renames in different directories run side by side in
// the kernel, and beyond a few the filesystem's journal is the limit.
int default_jobs(unsigned processors);

// Runs over options.directories; the status is 0 when every directory came
// out clean, 2 when none was changed for bad usage or no valid count, 1
// otherwise, and 128 + the signal when a request stopped it.
int run_archive(const Options& options, const RunContext& context, Console& console,
                ProgressLine& progress_line);

}  // namespace pairconv
