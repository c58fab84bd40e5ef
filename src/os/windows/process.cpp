// Process set-up on Windows.
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <algorithm>
#include <limits>
#include <thread>

#include "process_setup.h"
#include "progress.h"
#include "utf16.h"

namespace pairconv {

std::vector<std::string> command_line_arguments(int, char**) {
  // The narrow argv is in the ANSI code page and may have lost characters;
  // the wide command line has them all.
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int index = 1; index < count; ++index) {
    arguments.push_back(narrow(wide[index]));
  }
  ::LocalFree(wide);
  return arguments;
}

void ensure_standard_streams_open() {}

bool standard_output_closed_at_start() {
  // A closed standard handle fails each write itself.
  return false;
}

void keep_running_when_writes_fail() {
  // A closed pipe makes a write fail on Windows; no signal is involved.
}

const Conventions& native_conventions() {
  return kWindowsConventions;
}

bool standard_input_is_terminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

unsigned processors_available() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask) != 0 &&
      process_mask != 0) {
    unsigned count = 0;
    for (; process_mask != 0; process_mask &= process_mask - 1) {
      ++count;
    }
    return count;
  }
  return std::max(1U, std::thread::hardware_concurrency());
}

std::size_t descriptors_free() {
  // A process's handles are limited only by memory.
  return std::numeric_limits<std::size_t>::max();
}

bool standard_error_is_terminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

int standard_error_columns() {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &screen)) {
    return 0;
  }
  return screen.srWindow.Right - screen.srWindow.Left + 1;
}

bool standard_error_in_foreground() {
  // A console has no background jobs: whatever writes to it is in front.
  return true;
}

TerminalQueries standard_error_terminal() {
  return {.columns = standard_error_columns, .in_foreground = standard_error_in_foreground};
}

}  // namespace pairconv
