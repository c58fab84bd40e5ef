// A run with directory operands: each directory worked in as a run with
// -C would, several at a time, and one account at the end of those that did
// not come out clean, or of how far an interrupted run got.
#pragma once

#include "console.h"
#include "options.h"
#include "progress.h"
#include "run_context.h"

namespace pairconv {

// Directories worked in at a time when --jobs is not given, for a machine
// of `processors`: four a processor, from 4 to 16. Renames in different
// directories run side by side in the kernel, and each directory ends by
// syncing its manifest, a wait on the disk that uses no processor: on ext4
// 8 jobs took half the time of 2 on 2 processors, and on tmpfs, where
// nothing waits, 2 to 16 took the same.
int default_jobs(unsigned processors);

// Runs over the directories `given` names (operands, or a --files0-from
// list); the status is 0 when every directory came out clean (or the list
// named none), 2 when none was changed for bad usage or no valid count, 1
// otherwise, and 128 + the signal when a request stopped it.
int run_archive(const Options& given, const RunContext& context, Console& console,
                ProgressLine& progress_line);

}  // namespace pairconv
