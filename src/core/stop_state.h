// Where a run stands against requests to stop, as the system's handler (a
// signal handler on POSIX, a console event thread on Windows) and every job
// of the run see it: one lock-free value, changed only by
// compare-and-exchange, so that the handler's "nothing was changed" and a
// job's first change can never both happen. Each system's part only says
// what it is told to and ends the process its own way.
#pragma once

#include <atomic>

namespace pairconv {

class StopState {
 public:
  // What a request to stop must do, as the state stood when it came.
  enum class Request {
    kEndNothingChanged,  // no change began: say so (kStoppedBeforeAnyChange) and end now
    kNoted,              // changes began: the run ends after the rename in progress
    kEndAgain,           // the second request: say so (kStoppedAgain) and end now
    kEndAlreadyEnding,   // the process is ending by an earlier request: end, saying nothing
  };

  // A request by `signal` (its POSIX number). Lock-free, and so safe in a
  // signal handler.
  Request request(int signal) noexcept;

  // From now on a request is only noted; false when one came first and
  // ends the process as nothing changed, and then the caller must change
  // nothing.
  [[nodiscard]] bool begin_changes() noexcept;

  // The signal of the request noted since changes began, or 0.
  [[nodiscard]] int noted_signal() const noexcept;

  // Of a run that changes nothing (a dry run, a check): a second request
  // then says so rather than how to finish.
  void set_changes_nothing() noexcept { changes_nothing_.store(true); }
  // What a second request says (kStoppedAgain, or its nothing-changed form).
  [[nodiscard]] const char* again_message() const noexcept;

 private:
  static constexpr int kNoChangeYet = -1;
  static constexpr int kEnding = -2;
  static constexpr int kChanging = 0;
  // A positive value is the signal noted once changes began.
  std::atomic<int> state_{kNoChangeYet};
  std::atomic<bool> changes_nothing_{false};
  static_assert(std::atomic<int>::is_always_lock_free);
  static_assert(std::atomic<bool>::is_always_lock_free);
};

// The process's own, which the system's handler and the run share.
StopState& process_stop_state() noexcept;

}  // namespace pairconv
