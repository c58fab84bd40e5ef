// Requests to stop on Windows arrive as console control events, handled on
// a thread of their own.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "stop_state.h"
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
  switch (process_stop_state().request(signal_number)) {
    case StopState::Request::kNoted:
      break;
    case StopState::Request::kEndNothingChanged:
      say(kStoppedBeforeAnyChange);
      // Not ExitProcess: the main thread may hold the C runtime's locks
      // while it waits for the count on standard input.
      ::TerminateProcess(::GetCurrentProcess(), kControlCExit);
      return TRUE;
    case StopState::Request::kEndAgain:
      // Asked twice: the user means it, and the default handler ends the
      // process.
      say(process_stop_state().again_message());
      return FALSE;
    case StopState::Request::kEndAlreadyEnding:
      return FALSE;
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
  return process_stop_state().begin_changes();
}

int SystemStopRequests::requested_signal() const {
  return process_stop_state().noted_signal();
}

void end_by_stop_request() {
  (void)std::fflush(stdout);
  (void)std::fflush(stderr);
  ::ExitProcess(kControlCExit);
}

}  // namespace pairconv
