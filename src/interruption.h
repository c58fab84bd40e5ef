// Requests to stop from outside (Ctrl-C, a terminal closing, kill): none may
// stop a run between the link and the unlink of a rename, nor silently in
// the middle of the pass.
#pragma once

namespace pairconv {

// The message a request to stop gets before the first change.
inline constexpr const char* kStoppedBeforeAnyChange =
    "pairconv: interrupted before any rename; nothing was changed\n";

// From now on, and until defer_stop_requests, a request to stop (SIGINT,
// SIGTERM or SIGHUP; on Windows Ctrl-C, Ctrl-Break or the console closing)
// ends the process at once with kStoppedBeforeAnyChange on standard error:
// the run has changed nothing yet, so nothing needs to finish. A signal the
// caller set to be ignored (nohup) stays ignored.
void catch_stop_requests();

// From now on a request to stop is only noted, so the run can end after the
// rename in progress and say how far it got. A second request ends the
// process at once.
void defer_stop_requests();

// The signal number of the first request noted since defer_stop_requests,
// or 0 when none came.
int stop_request_signal();

// Ends the process as the noted request would have ended it, once the run
// has said how far it got: by the signal itself on POSIX, so that a calling
// shell, make or xargs sees a death by SIGINT and stops too (a shell shows
// 128 + N); on Windows with STATUS_CONTROL_C_EXIT, as console programs end
// on Ctrl-C there.
[[noreturn]] void end_by_stop_request();

}  // namespace pairconv
