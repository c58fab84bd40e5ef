#include "run_status.h"

#include "exit_status.h"

namespace pairconv {

int finished_status(const FinishedRun& run) {
  if (run.stop_signal != 0) {
    return 128 + run.stop_signal;
  }
  const bool all_done = run.durable && run.output_done && run.lists_written;
  if (run.check) {
    const bool complete = run.one_directory ? run.own_status == kExitSuccess : run.unclean == 0;
    return complete && all_done ? kExitSuccess : kExitFailure;
  }
  if (run.one_directory) {
    return run.own_status == kExitSuccess && !all_done ? kExitFailure : run.own_status;
  }
  if (run.unclean == 0) {
    return all_done ? kExitSuccess : kExitFailure;
  }
  return !run.any_started && run.durable ? kExitUsage : kExitFailure;
}

}  // namespace pairconv
