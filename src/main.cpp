// pairconv: converts a numbered set of test data in place and writes its manifest.
#include <cstdio>

#include "interruption.h"
#include "process.h"
#include "run.h"

int main(int argc, char** argv) {
  pairconv::ensure_standard_streams_open();
  pairconv::keep_running_when_output_closes();
  const int status = pairconv::run_command_line(pairconv::command_line_arguments(argc, argv), stdin,
                                                stdout, stderr);
  // A run stopped by a request ends by it, so that the shell or make that
  // started pairconv stops as well instead of going on with its next command.
  if (const int signal = pairconv::stop_request_signal(); signal != 0 && status == 128 + signal) {
    pairconv::end_by_stop_request();
  }
  return status;
}
