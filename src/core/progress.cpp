#include "progress.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "wording.h"

namespace pairconv {

namespace {

constexpr double kFirstDrawAfter = 1.0;
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
// What a terminal that does not tell its width most likely has.
constexpr int kUnknownColumns = 80;

// "0:05", "12:34", "3:02:01".
std::string duration_text(double seconds) {
  const auto whole = static_cast<std::int64_t>(std::ceil(seconds));
  const std::int64_t hours = whole / 3600;
  const std::int64_t minutes = whole / 60 % 60;
  const std::int64_t rest = whole % 60;
  const auto two_digits = [](std::int64_t value) {
    return std::string(value < 10 ? "0" : "") + std::to_string(value);
  };
  if (hours > 0) {
    return std::to_string(hours) + ":" + two_digits(minutes) + ":" + two_digits(rest);
  }
  return std::to_string(minutes) + ":" + two_digits(rest);
}

}  // namespace

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string progress_text(const ProgressFigures& figures, double elapsed) {
  std::string text = std::string(kProgram) + ": ";
  std::optional<double> left;
  if (figures.directories > 1) {
    text += with_thousands(figures.directories_done) + " of " +
            with_thousands(figures.directories) + " directories, " +
            with_thousands(figures.renames_tried) + " renames";
    if (figures.directories_done > 0) {
      left = elapsed * static_cast<double>(figures.directories - figures.directories_done) /
             static_cast<double>(figures.directories_done);
    }
  } else {
    text += with_thousands(figures.renames_tried) + " of " +
            with_thousands(figures.renames_planned) + " renames";
  }
  const double rate = elapsed > 0 ? static_cast<double>(figures.renames_tried) / elapsed : 0;
  if (figures.renames_tried > 0 && elapsed > 0) {
    text += ", " + with_thousands(static_cast<std::int64_t>(rate)) + "/s";
    if (figures.directories <= 1) {
      left = static_cast<double>(figures.renames_planned - figures.renames_tried) / rate;
    }
  }
  if (left) {
    text += ", " + duration_text(*left) + " left";
  }
  return text;
}

std::string fitted_to(std::string_view text, std::size_t width) {
  if (text.size() <= width) {
    return std::string(text);
  }
  for (std::size_t cut = text.rfind(", "); cut != std::string_view::npos;
       cut = cut == 0 ? std::string_view::npos : text.rfind(", ", cut - 1)) {
    if (cut <= width) {
      return std::string(text.substr(0, cut));
    }
  }
  // The first part alone is too wide: whole words of it, a trailing "of"
  // left out with the figure it led to.
  std::string_view words = text.substr(0, std::min(text.find(", "), text.size()));
  while (words.size() > width) {
    const std::size_t space = words.rfind(' ');
    if (space == std::string_view::npos || space == 0) {
      return std::string(text.substr(0, width));
    }
    words = words.substr(0, space);
    if (words.ends_with(" of")) {
      words.remove_suffix(3);
    }
  }
  return words.find(' ') == std::string_view::npos ? std::string(text.substr(0, width))
                                                   : std::string(words);
}

void ProgressLine::draw(const std::string& full_text) {
  if (!enabled_) {
    return;
  }
  const std::lock_guard<std::mutex> hold(mutex_);
  if (!in_foreground()) {
    // The shell has written its job-control line and its prompt since: the
    // line drawn last stays above them as a record, and back in the
    // foreground the next one starts on a row of its own.
    shown_width_ = 0;
    return;
  }
  // The terminal may have been resized since the last draw.
  const std::size_t width = usable_columns();
  const std::string text = fitted_to(full_text, width);
  std::string line(1, '\r');
  line += text;
  // Spaces wipe what a longer line before left, without asking the terminal
  // to erase, which the Windows console would not understand.
  if (const std::size_t wiped = width_to_wipe(width); text.size() < wiped) {
    line.append(wiped - text.size(), ' ');
    line += '\r';
    line += text;
  }
  (void)write_text_(err_, line);
  (void)std::fflush(err_);
  shown_width_ = text.size();
  shown_within_ = width;
}

void ProgressLine::write_above(const std::function<void()>& write) {
  if (!enabled_) {
    write();
    return;
  }
  const std::lock_guard<std::mutex> hold(mutex_);
  erase_locked();
  write();
}

void ProgressLine::erase_locked() {
  // Nothing shown asks nothing of the terminal: most writes (every line of a
  // listing) come between two draws.
  if (shown_width_ == 0) {
    return;
  }
  // In the background the cursor is past the shell's prompt, which spaces
  // would wipe instead of the line.
  const std::size_t wiped = in_foreground() ? width_to_wipe(usable_columns()) : 0;
  shown_width_ = 0;
  if (wiped == 0) {
    return;
  }
  // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "\r" + string.
  std::string blank(1, '\r');
  blank.append(wiped, ' ');
  blank += '\r';
  (void)write_text_(err_, blank);
  (void)std::fflush(err_);
}

std::size_t ProgressLine::width_to_wipe(std::size_t width) const {
  if (shown_width_ == 0 || width == shown_within_) {
    return shown_width_;
  }
  // Resized since, the terminal has made of the row what it does: cut it
  // off and kept its last column (xterm), or rewrapped it, the cursor going
  // along, and joined it again to the row before once wider (tmux). All of
  // the row that may be written is wiped; what rewrapped above the cursor
  // is out of reach of a carriage return.
  return width;
}

bool ProgressLine::in_foreground() const {
  return !terminal_.in_foreground || terminal_.in_foreground();
}

std::size_t ProgressLine::usable_columns() const {
  const int columns = terminal_.columns ? terminal_.columns() : 0;
  // One column short of the width: a character in the last one makes some
  // terminals (the Windows console) wrap at once.
  return static_cast<std::size_t>(columns > 0 ? columns : kUnknownColumns) - 1;
}

Progress::Progress(ProgressLine& line, std::int64_t directories, Clock clock, Ticks ticks)
    : line_(line), directories_(directories), clock_(std::move(clock)) {
  if (line_.enabled() && ticks == Ticks::kOwnThread) {
    painter_ = std::thread([this] { redraw_until_finished(); });
  }
}

Progress::~Progress() {
  finish();
}

void Progress::renames_planned(std::int64_t renames) {
  double unset = -1;
  started_.compare_exchange_strong(unset, clock_());
  renames_planned_.fetch_add(renames, std::memory_order_relaxed);
}

ProgressFigures Progress::figures() const {
  return {.renames_tried = renames_tried_.load(std::memory_order_relaxed),
          .renames_planned = renames_planned_.load(std::memory_order_relaxed),
          .directories_done = directories_done_.load(std::memory_order_relaxed),
          .directories = directories_};
}

void Progress::tick() {
  if (finished_) {
    return;
  }
  const double started = started_.load();
  if (started < 0) {
    return;
  }
  const double elapsed = clock_() - started;
  if (elapsed >= kFirstDrawAfter) {
    line_.draw(progress_text(figures(), elapsed));
  }
}

void Progress::finish() {
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (finished_.exchange(true)) {
      return;
    }
  }
  wake_.notify_all();
  if (painter_.joinable()) {
    painter_.join();
  }
  line_.write_above([] {});
}

void Progress::redraw_until_finished() {
  std::unique_lock<std::mutex> hold(mutex_);
  while (!wake_.wait_for(hold, kRedrawEvery, [this] { return finished_.load(); })) {
    tick();
  }
}

}  // namespace pairconv
