// Requests to stop on POSIX systems arrive as signals.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "stop_state.h"
#include "system_stop_requests.h"

namespace pairconv {

namespace {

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
  switch (process_stop_state().request(signal_number)) {
    case StopState::Request::kNoted:
      return;
    case StopState::Request::kEndNothingChanged:
      say(kStoppedBeforeAnyChange);
      break;
    case StopState::Request::kEndAgain:
      say(process_stop_state().again_message());
      break;
    case StopState::Request::kEndAlreadyEnding:
      break;
  }
  die_of(signal_number);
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
  return process_stop_state().begin_changes();
}

int SystemStopRequests::requested_signal() const {
  return process_stop_state().noted_signal();
}

void end_by_stop_request() {
  (void)std::fflush(stdout);
  (void)std::fflush(stderr);
  const int signal_number = process_stop_state().noted_signal();
  die_of(signal_number > 0 ? signal_number : SIGINT);
}

}  // namespace pairconv
