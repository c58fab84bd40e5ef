// On POSIX a program runs in the terminal of whoever started it, which stays
// open after it: it never has a window of its own to hold.
#include "console_window.h"

namespace pairconv {

ConsoleWindow::ConsoleWindow() = default;

void ConsoleWindow::introduce(const Options& /*options*/) const {}

void ConsoleWindow::keep_open_until_read(int /*status*/) const {}

}  // namespace pairconv
