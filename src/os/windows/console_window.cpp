// The console window of pairconv's own on Windows. Explorer, a shortcut or
// Run starts a console program in a new console, which no other process
// shares, and closes its window as soon as the program ends; cmd,
// PowerShell or a script that starts it shares its console with it, and
// keeps the window.
#include <windows.h>
// tlhelp32.h needs windows.h first.
#include <tlhelp32.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>

#include "console_output.h"
#include "console_window.h"
#include "utf16.h"
#include "wording.h"

namespace pairconv {

namespace {

bool is_console(DWORD stream) {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(stream), &mode) != 0;
}

// Whether no other process is attached to this process's console.
bool alone_on_console() {
  DWORD processes[2];
  return ::GetConsoleProcessList(processes, 2) == 1;
}

// Whether a Windows process started this one. Every process on Windows has
// one (Explorer, for a double-click), but under Wine a program started from
// a Unix shell has none: Wine gives it a console no other Windows process
// shares, on the shell's terminal, which stays open after it.
bool started_by_a_windows_process() {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    return false;
  }
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  const DWORD self = ::GetCurrentProcessId();
  DWORD parent = 0;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more != 0;
       more = ::Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self) {
      parent = entry.th32ParentProcessID;
      break;
    }
  }
  ::CloseHandle(snapshot);
  return parent != 0;
}

// Set to 1 by the end-to-end tests alone, which run pairconv.exe under Wine
// from a terminal, where it can never be alone on a console that Windows
// opened for it: it says that it is.
bool tests_say_own_console() {
  wchar_t value[2];
  return ::GetEnvironmentVariableW(L"PAIRCONV_TEST_OWN_CONSOLE", value, 2) == 1 && value[0] == L'1';
}

// The status pairconv ends with when its held window is closed.
std::atomic<int> held_status{0};

BOOL WINAPI on_console_event_while_held(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    // The wait for Enter ends, and pairconv as it would have.
    return TRUE;
  }
  // The window closed, or the user logs off: nothing is left to wait for,
  // and Windows would end the process a few seconds later anyway.
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(held_status.load()));
  return TRUE;
}

std::string full_path(const std::string& directory) {
  const std::wstring relative = widen(directory);
  const DWORD size = ::GetFullPathNameW(relative.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  const DWORD length =
      size == 0 ? 0 : ::GetFullPathNameW(relative.c_str(), size, full.data(), nullptr);
  return length == 0 || length >= size ? directory : narrow(std::wstring_view(full.data(), length));
}

}  // namespace

ConsoleWindow::ConsoleWindow()
    : own_(is_console(STD_INPUT_HANDLE) && is_console(STD_OUTPUT_HANDLE) &&
           is_console(STD_ERROR_HANDLE) &&
           (tests_say_own_console() || (alone_on_console() && started_by_a_windows_process()))) {}

void ConsoleWindow::introduce(const Options& options) const {
  // Only before a plain conversion, the run of a double-click: whoever gave
  // other options in a shortcut knows what they asked for.
  if (!own_ || options.show_help || options.show_version || options.undo || options.resume ||
      options.dry_run || options.check || options.count_source != CountSource::kDefault ||
      options.over_directories() || !options.from.is_default()) {
    return;
  }
  // Lines within the 80 columns of a console at its smallest.
  (void)write_text(stderr,
                   "pairconv: converting the test data in " +
                       quoted(full_path(options.directory.value_or("."))) +
                       ":\n"
                       "pairconv: N.in becomes .N.in and N.ans .N.out for N = 1 up to the count,\n"
                       "pairconv: then .info is written; only what fails is reported\n");
}

void ConsoleWindow::keep_open_until_read(int status) const {
  if (!own_) {
    return;
  }
  held_status = status;
  ::SetConsoleCtrlHandler(on_console_event_while_held, TRUE);
  (void)std::fflush(stdout);
  // Only a key pressed once the line below shows: a line typed ahead while
  // the run went on would close the window before it is read.
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  ::FlushConsoleInputBuffer(input);
  // The title says it too, in the taskbar.
  ::SetConsoleTitleW(L"pairconv - Press Enter to close this window");
  (void)write_text(stderr, "Press Enter to close this window.\n");
  wchar_t typed[64];
  DWORD count = 0;
  while (::ReadConsoleW(input, typed, 64, &count, nullptr) != 0 && count != 0 &&
         std::wstring_view(typed, count).find_first_of(L"\r\n") == std::wstring_view::npos) {
  }
}

}  // namespace pairconv
