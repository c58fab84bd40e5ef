// One run of pairconv, from the parsed command line to the exit status, on
// whatever it is given: the disk, the requests to stop, the system's
// conventions and the standard streams.
#pragma once

#include "exit_status.h"
#include "options.h"
#include "run_context.h"

namespace pairconv {

// Runs pairconv; a run stopped by a request returns 128 + its signal.
int run(const Options& options, const RunContext& context);

}  // namespace pairconv
