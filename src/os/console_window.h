// The console window pairconv may have to itself: the one Windows opens for
// a console program started from Explorer, a shortcut or Run, which closes
// the moment the program ends, with everything it wrote. There pairconv
// says what it is about to do and keeps the window open until it is read.
// Defined once for POSIX, where a program never has such a window, and once
// for Windows.
#pragma once

#include "options.h"

namespace pairconv {

class ConsoleWindow {
 public:
  // Looks at the console once: the window is pairconv's own when no other
  // process is on its console (no cmd, PowerShell or script that started
  // it) and standard input, output and error are all that console.
  ConsoleWindow();

  // Whether the window is pairconv's own.
  [[nodiscard]] bool own() const { return own_; }

  // In a window of its own, before a run that reads the count a user types:
  // what the run is about to do, and in which folder.
  void introduce(const Options& options) const;

  // In a window of its own, at the end of the run, whatever its outcome:
  // one line, "Press Enter to close this window.", and a wait for Enter or
  // for the window to be closed (which ends pairconv with `status`).
  void keep_open_until_read(int status) const;

 private:
  bool own_ = false;
};

}  // namespace pairconv
