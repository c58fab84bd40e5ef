// Requests to stop from outside (Ctrl-C, a terminal closing, kill) and a
// closed output: neither may stop a run between the link and the unlink of
// a rename, nor silently in the middle of the pass.
#pragma once

namespace pairconv {

// From now on, a request to stop (SIGINT, SIGTERM or SIGHUP; on Windows
// Ctrl-C, Ctrl-Break or the console closing) is only noted, so the run can
// end after the rename in progress and say how far it got. A second request
// ends the process at once.
void catch_stop_requests();

// The signal number of the first request to stop since catch_stop_requests,
// or 0 when none came. The exit status that reports it is 128 + this number.
int stop_request_signal();

// Makes a write to a pipe whose reader has gone fail with an error instead
// of ending the process, so the work goes on without its listing.
void keep_running_when_output_closes();

}  // namespace pairconv
