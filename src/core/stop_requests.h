// Requests to stop from outside (Ctrl-C, a terminal closing, kill), as a run
// sees them: none may stop a run between the link and the unlink of a
// rename, nor silently in the middle of the pass. The operating system's
// signals or console events stand behind it; a test passes its own.
#pragma once

namespace pairconv {

// The message a request to stop gets before the first change.
inline constexpr const char* kStoppedBeforeAnyChange =
    "pairconv: interrupted before any rename; nothing was changed\n";

// The message a second request gets: it ends the process at once, wherever
// the run is, and the way out is the one that always holds.
inline constexpr const char* kStoppedAgain =
    "pairconv: interrupted again, at once; to finish, run the same command with --resume\n";
// The same, of a run that changes nothing (a dry run, a check).
inline constexpr const char* kStoppedAgainNothingChanged =
    "pairconv: interrupted again, at once; nothing was changed\n";

class StopRequests {
 public:
  StopRequests() = default;
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;
  virtual ~StopRequests() = default;

  // From now on, and until stop_after_current_rename, a request to stop
  // ends the process at once with kStoppedBeforeAnyChange on standard error:
  // the run has changed nothing yet, so nothing needs to finish.
  virtual void stop_at_once() = 0;

  // From now on a request to stop is only noted, so the run can end after
  // the rename in progress and say how far it got. A second request ends the
  // process at once, with kStoppedAgain. Whether a request came first and
  // ends the process as nothing changed: then the caller must change
  // nothing. One step for every job of a run, so that "nothing was changed"
  // is never said once a job may have begun.
  [[nodiscard]] virtual bool stop_after_current_rename() = 0;

  // The signal number of the first request noted since
  // stop_after_current_rename (130 - 128 for Ctrl-C), or 0 when none came.
  [[nodiscard]] virtual int requested_signal() const = 0;
};

}  // namespace pairconv
