// pairconv: converts a numbered set of test data in place and writes its manifest.
#include <cstdio>

#include "interruption.h"
#include "platform.h"
#include "run.h"

int main(int argc, char** argv) {
  pairconv::ensure_standard_streams_open();
  pairconv::keep_running_when_output_closes();
  return pairconv::run_command_line(pairconv::command_line_arguments(argc, argv), stdin, stdout,
                                    stderr);
}
