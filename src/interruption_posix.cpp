// Requests to stop on POSIX systems arrive as signals.

#include <csignal>

#include "interruption.h"

namespace pairconv {

namespace {

volatile std::sig_atomic_t first_signal = 0;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void note_stop_request(int signal_number) {
  if (first_signal != 0) {
    // Asked twice: the user means it. Die of the signal, as the shell expects.
    (void)std::signal(signal_number, SIG_DFL);
    (void)::raise(signal_number);
    return;
  }
  first_signal = signal_number;
}

}  // namespace

void catch_stop_requests() {
  struct sigaction action {};
  action.sa_handler = note_stop_request;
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

int stop_request_signal() {
  return first_signal;
}

void keep_running_when_output_closes() {
  (void)std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace pairconv
