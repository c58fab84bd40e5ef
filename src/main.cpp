// pairconv: converts a numbered set of test data in place and writes its
// manifest. This is where the program meets its system: the process is set
// up, the disk chosen (the real one, or the dry run's, which changes
// nothing), the requests to stop wired, and the run given all of it.
#include <cstdio>
#include <memory>

#include "console_output.h"
#include "console_window.h"
#include "dry_run_disk.h"
#include "process_setup.h"
#include "real_disk.h"
#include "run.h"
#include "stop_state.h"
#include "system_name_files.h"
#include "system_stop_requests.h"

int main(int argc, char** argv) {
  using namespace pairconv;
  ensure_standard_streams_open();
  keep_running_when_writes_fail();
  // A window opened for pairconv alone (a double-click in Explorer) closes
  // when it ends, with all it said: it is held until read.
  const ConsoleWindow window;
  const ParsedArguments parsed =
      parse_arguments(command_line_arguments(argc, argv), native_conventions());
  if (!parsed.error.empty()) {
    (void)write_text(stderr, usage_error_text(parsed));
    window.keep_open_until_read(kExitUsage);
    return kExitUsage;
  }
  window.introduce(parsed.options);
  if (parsed.options.dry_run || parsed.options.check) {
    process_stop_state().set_changes_nothing();
  }
  SystemStopRequests stop_requests;
  SystemNameFiles name_files;
  const bool dry_run = parsed.options.dry_run;
  const auto new_disk = [dry_run]() -> std::unique_ptr<Disk> {
    if (dry_run) {
      return std::make_unique<DryRunDisk>();
    }
    return std::make_unique<RealDisk>();
  };
  const std::unique_ptr<Disk> disk = new_disk();
  const int status = run(parsed.options, {.disk = *disk,
                                          .new_disk = new_disk,
                                          .stop_requests = stop_requests,
                                          .name_files = &name_files,
                                          .conventions = native_conventions(),
                                          .in = stdin,
                                          .out = stdout,
                                          .err = stderr,
                                          .write_text = write_text,
                                          .in_is_terminal = standard_input_is_terminal(),
                                          .descriptors_free = descriptors_free,
                                          .processors = processors_available(),
                                          .err_is_terminal = standard_error_is_terminal(),
                                          .err_terminal = standard_error_terminal()});
  window.keep_open_until_read(status);
  // A run stopped by a request ends by it, so that the shell or make that
  // started pairconv stops as well instead of going on with its next command.
  if (const int signal = stop_requests.requested_signal(); signal != 0 && status == 128 + signal) {
    end_by_stop_request();
  }
  return status;
}
