// A line kept at the bottom of the screen (the progress line), which
// whatever else is written goes above.
#pragma once

#include <functional>

namespace pairconv {

class ScreenLine {
 public:
  ScreenLine() = default;
  ScreenLine(const ScreenLine&) = delete;
  ScreenLine& operator=(const ScreenLine&) = delete;
  virtual ~ScreenLine() = default;

  // Erases the line, calls `write`, and leaves the line erased until it is
  // drawn again.
  virtual void write_above(const std::function<void()>& write) = 0;
};

}  // namespace pairconv
