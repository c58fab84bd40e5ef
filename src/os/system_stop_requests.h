// Requests to stop as the system delivers them: SIGINT, SIGTERM and SIGHUP
// on POSIX; Ctrl-C, Ctrl-Break and the console closing on Windows. Defined
// once for each system.
#pragma once

#include "stop_requests.h"

namespace pairconv {

// Process-wide, as the handlers are: make one, in main. A signal the caller
// set to be ignored (nohup) stays ignored.
class SystemStopRequests final : public StopRequests {
 public:
  void stop_at_once() override;
  [[nodiscard]] bool stop_after_current_rename() override;
  [[nodiscard]] int requested_signal() const override;
};

// Ends the process as the noted request would have ended it, once the run
// has said how far it got: by the signal itself on POSIX, so that a calling
// shell, make or xargs sees a death by SIGINT and stops too (a shell shows
// 128 + N); on Windows with STATUS_CONTROL_C_EXIT, as console programs end
// on Ctrl-C there.
[[noreturn]] void end_by_stop_request();

}  // namespace pairconv
