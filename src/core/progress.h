// The progress line: on a terminal, once a run has gone on for a second,
// one line on standard error says how far it is, redrawn in place a few
// times a second and erased before anything else is written and at the end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "console.h"
#include "directory_run.h"

namespace pairconv {

// Seconds since some fixed moment, never going back.
using Clock = std::function<double()>;
// The machine's steady clock.
double steady_seconds();

// What the line shows.
struct ProgressFigures {
  std::int64_t renames_tried = 0;
  std::int64_t renames_planned = 0;  // of the directories counted so far
  std::int64_t directories_done = 0;
  std::int64_t directories = 1;  // more than one for a run with directory operands
};

// The line for `figures` after `elapsed` seconds, short enough for any
// terminal: "pairconv: 1,200 of 4,000 renames, 600/s, 0:05 left".
std::string progress_text(const ProgressFigures& figures, double elapsed);

// The line on standard error, shared by every writer of the run, so that a
// message never lands in the middle of it.
class ProgressLine {
 public:
  // Nothing is ever drawn unless `enabled` (standard error is a terminal
  // and the user did not turn it off). The line is cut to fit `columns`
  // (80 when 0, unknown): a line that wraps cannot be drawn over.
  ProgressLine(std::FILE* err, TextWriter write_text, bool enabled, int columns = 0)
      : err_(err), write_text_(write_text), enabled_(enabled), columns_(columns) {}

  [[nodiscard]] bool enabled() const { return enabled_; }
  // Draws `text` in place of what the line showed.
  void draw(const std::string& text);
  // Erases the line, calls `write`, and leaves the line erased until the
  // next draw.
  void write_above(const std::function<void()>& write);

 private:
  void erase_locked();

  std::FILE* err_;
  TextWriter write_text_;
  bool enabled_;
  int columns_;
  std::mutex mutex_;
  std::size_t shown_width_ = 0;  // 0 when nothing is shown
};

// Counts what a run does and, while the line is enabled, redraws it from a
// thread of its own, so that a rename that hangs (a network filesystem)
// still shows the time going by.
class Progress final : public ProgressSink {
 public:
  // Redraws at most ten times a second, the first time a second after the
  // first renames are planned.
  Progress(ProgressLine& line, std::int64_t directories, Clock clock = steady_seconds);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() override;

  // The first renames planned start the clock: waiting for a count typed
  // at the terminal is not part of the run's progress.
  void renames_planned(std::int64_t renames) override;
  void rename_tried() override { renames_tried_.fetch_add(1, std::memory_order_relaxed); }
  void directory_done() { directories_done_.fetch_add(1, std::memory_order_relaxed); }

  [[nodiscard]] ProgressFigures figures() const;
  // Stops the redrawing and erases the line.
  void finish();

 private:
  void redraw_until_finished();

  ProgressLine& line_;
  const std::int64_t directories_;
  Clock clock_;
  std::atomic<double> started_{-1};
  std::atomic<std::int64_t> renames_planned_{0};
  std::atomic<std::int64_t> renames_tried_{0};
  std::atomic<std::int64_t> directories_done_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool finished_ = false;
  std::thread painter_;
};

}  // namespace pairconv
