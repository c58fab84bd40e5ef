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
#include <utility>

#include "progress_sink.h"
#include "screen_line.h"
#include "text_writer.h"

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

// `text` within `width` columns: its last parts (", 0:05 left", the rate)
// dropped first, then the last words of the first part, so that no figure
// is shown cut ("1,400,00"); cut only where its first words do not fit.
std::string fitted_to(std::string_view text, std::size_t width);

// What the line asks of its terminal at each redraw; either may be left
// unset.
struct TerminalQueries {
  // The width in columns; 0 when unknown.
  std::function<int()> columns = nullptr;
  // Whether this process is in the terminal's foreground, so that a run
  // sent to the background leaves the shell's prompt alone.
  std::function<bool()> in_foreground = nullptr;
};

// The line on standard error, shared by every writer of the run, so that a
// message never lands in the middle of it.
class ProgressLine final : public ScreenLine {
 public:
  // Nothing is ever drawn unless `enabled` (standard error is a terminal
  // and the user did not turn it off), nor while the process is in the
  // background. The line is cut to fit the terminal's columns as they are
  // at each draw (80 when unknown): a line that wraps cannot be drawn over.
  ProgressLine(std::FILE* err, TextWriter write_text, bool enabled, TerminalQueries terminal = {})
      : err_(err), write_text_(write_text), enabled_(enabled), terminal_(std::move(terminal)) {}

  [[nodiscard]] bool enabled() const { return enabled_; }
  // Draws `text` in place of what the line showed.
  void draw(const std::string& text);
  // Erases the line, calls `write`, and leaves the line erased until the
  // next draw.
  void write_above(const std::function<void()>& write) override;

 private:
  void erase_locked();
  // How many columns, from the first, wiping what the line shows takes,
  // when `width` columns may be written.
  [[nodiscard]] std::size_t width_to_wipe(std::size_t width) const;
  [[nodiscard]] bool in_foreground() const;
  // The columns a line may take: all but the last.
  [[nodiscard]] std::size_t usable_columns() const;

  std::FILE* err_;
  TextWriter write_text_;
  bool enabled_;
  TerminalQueries terminal_;
  std::mutex mutex_;
  // The columns of the cursor's row that the line has written, from the
  // first; 0 when nothing is shown.
  std::size_t shown_width_ = 0;
  // usable_columns() when it was drawn.
  std::size_t shown_within_ = 0;
};

// Counts what a run does and, while the line is enabled, redraws it from a
// thread of its own, so that a rename that hangs (a network filesystem)
// still shows the time going by.
class Progress final : public ProgressSink {
 public:
  // Who calls tick(): a thread of the Progress's own, ten times a second,
  // or its owner (a test that moves a fake clock and steps the line).
  enum class Ticks { kOwnThread, kByOwner };

  // Redraws the line once it has been a second since the first renames
  // were planned.
  Progress(ProgressLine& line, std::int64_t directories, Clock clock = steady_seconds,
           Ticks ticks = Ticks::kOwnThread);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() override;

  // The first renames planned start the clock: waiting for a count typed
  // at the terminal is not part of the run's progress.
  void renames_planned(std::int64_t renames) override;
  void rename_tried() override { renames_tried_.fetch_add(1, std::memory_order_relaxed); }
  void directory_done() { directories_done_.fetch_add(1, std::memory_order_relaxed); }

  [[nodiscard]] ProgressFigures figures() const;
  // Redraws the line if it is time to; nothing once finished.
  void tick();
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
  // Set under `mutex_`, so that the thread cannot miss it between two
  // waits; read without it by tick().
  std::atomic<bool> finished_{false};
  std::thread painter_;
};

}  // namespace pairconv
