// Requests to stop on POSIX systems arrive as signals.

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system_stop_requests.h"

namespace pairconv {

namespace {

// Where a run stands, as the handler and every job of the run see it: one
// lock-free value, changed only by compare-and-exchange, so that the
// handler's "nothing was changed" and a job's first change cannot both
// happen. A positive value is the signal noted once changes began.
constexpr int kNoChangeYet = -1;
constexpr int kEnding = -2;  // a request came before any change: the process ends
constexpr int kChanging = 0;
std::atomic<int> stop_state{kNoChangeYet};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls: write and the signal itself.
void say(const char* message) {
  const ssize_t ignored = ::write(STDERR_FILENO, message, std::strlen(message));
  (void)ignored;
}

[[noreturn]] void die_of(int signal_number) {
  (void)std::signal(signal_number, SIG_DFL);
  sigset_t unblocked;
  ::sigemptyset(&unblocked);
  ::sigaddset(&unblocked, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  (void)::raise(signal_number);
  // cppcheck-suppress unreachableCode ; raise returns when the signal is blocked elsewhere
  ::_exit(128 + signal_number);
}

extern "C" void on_stop_request(int signal_number) {
  int state = stop_state.load();
  for (;;) {
    if (state == kNoChangeYet) {
      if (stop_state.compare_exchange_weak(state, kEnding)) {
        say(kStoppedBeforeAnyChange);
        die_of(signal_number);
      }
    } else if (state == kChanging) {
      if (stop_state.compare_exchange_weak(state, signal_number)) {
        return;
      }
    } else {
      // Asked twice: the user means it.
      if (state != kEnding) {
        say(kStoppedAgain);
      }
      die_of(signal_number);
    }
  }
}

}  // namespace

void SystemStopRequests::stop_at_once() {
  struct sigaction action {};
  action.sa_handler = on_stop_request;
  ::sigemptyset(&action.sa_mask);
  for (const int signal_number : kStopSignals) {
    ::sigaddset(&action.sa_mask, signal_number);
  }
  // Restarted, so a system call in progress completes rather than failing.
  action.sa_flags = SA_RESTART;
  for (const int signal_number : kStopSignals) {
    struct sigaction previous {};
    ::sigaction(signal_number, nullptr, &previous);
    // A signal the caller set to be ignored (nohup, a background job of a
    // shell without job control) stays ignored.
    if (previous.sa_handler != SIG_IGN) {
      ::sigaction(signal_number, &action, nullptr);
    }
  }
}

bool SystemStopRequests::stop_after_current_rename() {
  int state = kNoChangeYet;
  return stop_state.compare_exchange_strong(state, kChanging) || state != kEnding;
}

int SystemStopRequests::requested_signal() const {
  const int state = stop_state.load();
  return state > 0 ? state : 0;
}

void end_by_stop_request() {
  (void)std::fflush(stdout);
  (void)std::fflush(stderr);
  const int signal_number = stop_state.load();
  die_of(signal_number > 0 ? signal_number : SIGINT);
}

}  // namespace pairconv
