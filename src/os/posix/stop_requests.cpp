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

// Lock-free atomics: read and written both by the signal handler and by
// every thread of a run working in several directories.
std::atomic<int> first_signal{0};
std::atomic<int> changes_begun{0};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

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
  if (changes_begun == 0) {
    // Only async-signal-safe calls here: write and the signal itself.
    const ssize_t ignored =
        ::write(STDERR_FILENO, kStoppedBeforeAnyChange, std::strlen(kStoppedBeforeAnyChange));
    (void)ignored;
    die_of(signal_number);
  }
  if (first_signal != 0) {
    // Asked twice: the user means it.
    die_of(signal_number);
  }
  first_signal = signal_number;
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

void SystemStopRequests::stop_after_current_rename() {
  changes_begun = 1;
}

int SystemStopRequests::requested_signal() const {
  return first_signal;
}

void end_by_stop_request() {
  (void)std::fflush(stdout);
  (void)std::fflush(stderr);
  die_of(first_signal != 0 ? first_signal.load() : SIGINT);
}

}  // namespace pairconv
