// A run with directory operands: each directory worked in as a run with
// -C would, several at a time, and one account at the end of those that did
// not come out clean, or of how far an interrupted run got.
#pragma once

#include <cstddef>

#include "console.h"
#include "options.h"
#include "progress.h"
#include "run_context.h"

namespace pairconv {

// Directories worked in at a time when --jobs is not given, for a machine
// of `processors`: four a processor, from 4 to 16. Renames in different
// directories run side by side in the kernel, and a job waiting on the
// disk (a directory read from a cold cache, the journal) uses no
// processor: on ext4 with 2 processors, 1,000 directories took 0.69 times
// the floor's time with 8 jobs and 0.78 with 2; on tmpfs, where nothing
// waits, 2 to 16 took the same.
int default_jobs(unsigned processors);

// The most jobs that `descriptors_free` more open files leave each the
// descriptors a directory needs at once; at least one, which reports a
// directory it cannot open rather than change it half.
std::size_t jobs_within(std::size_t descriptors_free);

// Runs over the directories `given` names (operands, or a --files0-from
// list); the status is 0 when every directory came out clean (or the list
// named none), 2 when none was changed for bad usage or no valid count, 1
// otherwise, and 128 + the signal when a request stopped it.
int run_archive(const Options& given, const RunContext& context, Console& console,
                ProgressLine& progress_line);

}  // namespace pairconv
