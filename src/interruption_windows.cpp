// Requests to stop on Windows arrive as console control events, handled on
// a thread of their own.
#include <windows.h>

#include <atomic>

#include "interruption.h"

namespace pairconv {

namespace {

// The POSIX numbers of the matching signals, so exit statuses read the same
// (130 for Ctrl-C) in any shell.
constexpr int kInterruptSignal = 2;  // SIGINT
constexpr int kBreakSignal = 21;     // SIGBREAK
constexpr int kHangUpSignal = 1;     // SIGHUP

std::atomic<int> first_signal{0};

BOOL WINAPI note_stop_request(DWORD event) {
  int signal_number = kHangUpSignal;
  if (event == CTRL_C_EVENT) {
    signal_number = kInterruptSignal;
  } else if (event == CTRL_BREAK_EVENT) {
    signal_number = kBreakSignal;
  }
  int none = 0;
  if (!first_signal.compare_exchange_strong(none, signal_number)) {
    return FALSE;  // asked twice: the default handler ends the process
  }
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    // Windows ends the process as soon as this handler returns from a close,
    // logoff or shutdown event, so hold it while the run stops by itself
    // (Windows allows a few seconds).
    ::Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace

void catch_stop_requests() {
  ::SetConsoleCtrlHandler(note_stop_request, TRUE);
}

int stop_request_signal() {
  return first_signal.load();
}

void keep_running_when_output_closes() {
  // A closed pipe makes a write fail on Windows; no signal is involved.
}

}  // namespace pairconv
