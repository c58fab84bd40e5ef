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

std::atomic<int> first_signal{0};
std::atomic<bool> changes_begun{false};

BOOL WINAPI on_stop_request(DWORD event) {
  if (!changes_begun.load()) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), kStoppedBeforeAnyChange,
                static_cast<DWORD>(std::strlen(kStoppedBeforeAnyChange)), &written, nullptr);
    // Not ExitProcess: the main thread may hold the C runtime's locks while
    // it waits for the count on standard input.
    ::TerminateProcess(::GetCurrentProcess(), kControlCExit);
  }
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

void SystemStopRequests::stop_at_once() {
  ::SetConsoleCtrlHandler(on_stop_request, TRUE);
}

void SystemStopRequests::stop_after_current_rename() {
  changes_begun.store(true);
}

int SystemStopRequests::requested_signal() const {
  return first_signal.load();
}

void end_by_stop_request() {
  (void)std::fflush(stdout);
  (void)std::fflush(stderr);
  ::ExitProcess(kControlCExit);
}

}  // namespace pairconv
