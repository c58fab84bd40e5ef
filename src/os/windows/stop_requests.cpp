// Requests to stop on Windows arrive as console control events, handled on
// a thread of their own.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "system_stop_requests.h"

namespace pairconv {

namespace {

// The POSIX numbers of the matching signals, so a stopped run's status
// reads the same (130 for Ctrl-C) wherever it is reported before the end.
constexpr int kInterruptSignal = 2;  // SIGINT
constexpr int kBreakSignal = 21;     // SIGBREAK
constexpr int kHangUpSignal = 1;     // SIGHUP

// What a console program that Ctrl-C ends returns on Windows.
constexpr UINT kControlCExit = 0xC000013A;  // STATUS_CONTROL_C_EXIT

// Where a run stands, as the handler and every job of the run see it: one
// value, changed only by compare-and-exchange, so that the handler's
// "nothing was changed" and a job's first change cannot both happen. A
// positive value is the signal noted once changes began.
constexpr int kNoChangeYet = -1;
constexpr int kEnding = -2;  // a request came before any change: the process ends
constexpr int kChanging = 0;
std::atomic<int> stop_state{kNoChangeYet};

void say(const char* message) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), message, static_cast<DWORD>(std::strlen(message)),
              &written, nullptr);
}

BOOL WINAPI on_stop_request(DWORD event) {
  int signal_number = kHangUpSignal;
  if (event == CTRL_C_EVENT) {
    signal_number = kInterruptSignal;
  } else if (event == CTRL_BREAK_EVENT) {
    signal_number = kBreakSignal;
  }
  int state = stop_state.load();
  for (;;) {
    if (state == kNoChangeYet) {
      if (stop_state.compare_exchange_weak(state, kEnding)) {
        say(kStoppedBeforeAnyChange);
        // Not ExitProcess: the main thread may hold the C runtime's locks
        // while it waits for the count on standard input.
        ::TerminateProcess(::GetCurrentProcess(), kControlCExit);
      }
    } else if (state == kChanging) {
      if (stop_state.compare_exchange_weak(state, signal_number)) {
        break;
      }
    } else {
      // Asked twice: the user means it, and the default handler ends the
      // process.
      if (state != kEnding) {
        say(kStoppedAgain);
      }
      return FALSE;
    }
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

void SystemStopRequests::stop_at_once() {
  ::SetConsoleCtrlHandler(on_stop_request, TRUE);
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
  ::ExitProcess(kControlCExit);
}

}  // namespace pairconv
