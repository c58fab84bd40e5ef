#include "progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "captured_run.h"

namespace pairconv {
namespace {

// What a terminal shows of the bytes written to it, for a width the test
// changes between writes as a user resizes the window. It is the strictest
// of terminals: it wraps as soon as its last column is written (the Windows
// console), and narrowed, it cuts its rows off and keeps the cursor within
// them (xterm).
class Screen {
 public:
  explicit Screen(int columns) : columns_(columns) {}

  [[nodiscard]] int columns() const { return columns_; }
  void resize(int columns) {
    columns_ = columns;
    for (std::string& row : rows_) {
      row.resize(std::min(row.size(), static_cast<std::size_t>(columns)));
    }
    column_ = std::min(column_, static_cast<std::size_t>(columns - 1));
  }

  // Shows what was written to `stream` since the last call.
  void catch_up(std::FILE* stream) {
    (void)std::fflush(stream);
    (void)std::fseek(stream, read_, SEEK_SET);
    for (int c; (c = std::fgetc(stream)) != EOF;) {
      show(static_cast<char>(c));
    }
    read_ = std::ftell(stream);
    (void)std::fseek(stream, 0, SEEK_END);
  }

  // Every row, without the blanks at its end.
  [[nodiscard]] std::vector<std::string> rows() const {
    std::vector<std::string> rows;
    for (const std::string& row : rows_) {
      rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    }
    return rows;
  }

 private:
  void show(char c) {
    if (c == '\r') {
      column_ = 0;
      return;
    }
    if (c == '\n') {
      next_row();
      return;
    }
    std::string& row = rows_.back();
    row.resize(std::max(row.size(), column_ + 1), ' ');
    row[column_] = c;
    if (++column_ == static_cast<std::size_t>(columns_)) {
      next_row();
    }
  }
  void next_row() {
    rows_.emplace_back();
    column_ = 0;
  }

  int columns_;
  std::vector<std::string> rows_ = {""};
  std::size_t column_ = 0;
  long read_ = 0;
};

TEST(ProgressText, SaysHowFarHowFastAndHowLong) {
  const struct {
    ProgressFigures figures;
    double elapsed;
    std::string text;
  } cases[] = {
      {{.renames_tried = 1200, .renames_planned = 4000},
       2.0,
       "pairconv: 1,200 of 4,000 renames, 600/s, 0:05 left"},
      {{.renames_tried = 0, .renames_planned = 4000}, 1.5, "pairconv: 0 of 4,000 renames"},
      {{.renames_tried = 10, .renames_planned = 2'000'000},
       1.0,
       "pairconv: 10 of 2,000,000 renames, 10/s, 55:33:19 left"},
      {{.renames_tried = 5000, .directories_done = 100, .directories = 1000},
       2.0,
       "pairconv: 100 of 1,000 directories, 5,000 renames, 2,500/s, 0:18 left"},
      {{.renames_tried = 40, .directories_done = 0, .directories = 1000},
       1.0,
       "pairconv: 0 of 1,000 directories, 40 renames, 40/s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(progress_text(c.figures, c.elapsed), c.text);
  }
}

// The line is drawn over itself, wiped where a longer one stood, and erased
// before anything else is written; disabled, it writes nothing at all.
TEST(ProgressLine, DrawsInPlaceAndErasesBeforeOtherText) {
  std::FILE* err = std::tmpfile();
  ProgressLine line(err, write_bytes, true);
  line.draw("pairconv: 10 renames");
  line.draw("pairconv: 9");
  line.write_above([&] { std::fputs("pairconv: a message\n", err); });
  line.write_above([&] { std::fputs("another\n", err); });
  EXPECT_EQ(testing::read_back(err),
            "\rpairconv: 10 renames"
            "\rpairconv: 9         \rpairconv: 9"
            "\r           \rpairconv: a message\nanother\n");

  // Cut to one column short of a narrow terminal, so that it never wraps.
  std::FILE* narrow = std::tmpfile();
  ProgressLine cut(narrow, write_bytes, true, {.columns = [] { return 12; }});
  cut.draw("pairconv: 10 renames");
  EXPECT_EQ(testing::read_back(narrow), "\rpairconv: 1");

  std::FILE* quiet = std::tmpfile();
  ProgressLine disabled(quiet, write_bytes, false);
  disabled.draw("pairconv: 10 renames");
  disabled.write_above([&] { std::fputs("text\n", quiet); });
  EXPECT_EQ(testing::read_back(quiet), "text\n");
}

// Each draw fits the width the terminal has then, so that a line never
// wraps, and wipes what a wider line left within it.
// Whole parts go first, from the right, then whole words of the first
// part; a figure is never shown cut.
TEST(ProgressLine, DropsWholePartsAndWordsToFit) {
  const std::string line = "pairconv: 141,832 of 1,400,000 renames, 600/s, 0:05 left";
  const struct {
    std::size_t width;
    const char* shown;
  } cases[] = {
      {80, "pairconv: 141,832 of 1,400,000 renames, 600/s, 0:05 left"},
      {50, "pairconv: 141,832 of 1,400,000 renames, 600/s"},
      {40, "pairconv: 141,832 of 1,400,000 renames"},
      {29, "pairconv: 141,832"},
      {12, "pairconv: 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fitted_to(line, c.width - 1), c.shown) << c.width;
  }
}

TEST(ProgressLine, FitsTheWidthAskedAtEachDraw) {
  const std::string wide =
      "pairconv: 412 of 1,000 directories, 10,300 renames, 31,000/s, 0:01 left";
  const std::string next =
      "pairconv: 413 of 1,000 directories, 10,330 renames, 31,000/s, 0:01 left";
  const struct {
    int columns;
    std::string drawn;  // or, when empty, a message written above the line
    std::vector<std::string> rows;
  } steps[] = {
      {80, wide, {wide}},
      // Narrowed, the line drops whole parts and words, never cutting a
      // figure, and the terminal keeps in its last column what stood there.
      {30, next, {"pairconv: 413 of 1,000" + std::string(7, ' ') + wide[29]}},
      {30, "pairconv: 9", {"pairconv: 9" + std::string(18, ' ') + wide[29]}},
      // Wider again, the line wipes that column too.
      {100, "pairconv: 9", {"pairconv: 9"}},
      {100, wide, {wide}},
      {100, "", {"pairconv: a message", ""}},
      {20, next, {"pairconv: a message", "pairconv: 413"}},
      {20, "", {"pairconv: a message", "pairconv: a message", ""}},
  };
  std::FILE* err = std::tmpfile();
  Screen screen(80);
  ProgressLine line(err, write_bytes, true, {.columns = [&] { return screen.columns(); }});
  for (const auto& step : steps) {
    screen.resize(step.columns);
    if (step.drawn.empty()) {
      line.write_above([&] { std::fputs("pairconv: a message\n", err); });
    } else {
      line.draw(step.drawn);
    }
    screen.catch_up(err);
    EXPECT_EQ(screen.rows(), step.rows) << step.columns << " columns: " << step.drawn;
  }
  std::fclose(err);
}

// In the background the terminal is the shell's: the line neither draws nor
// erases there, and back in front it starts afresh below the shell's lines.
TEST(ProgressLine, LeavesTheTerminalAloneInTheBackground) {
  std::FILE* err = std::tmpfile();
  bool foreground = true;
  ProgressLine line(err, write_bytes, true, {.in_foreground = [&] { return foreground; }});
  line.draw("pairconv: 1 of 4 renames");
  foreground = false;
  line.write_above([&] { std::fputs("pairconv: a message\n", err); });
  line.draw("pairconv: 2 of 4 renames");
  foreground = true;
  line.draw("pairconv: 3");
  line.write_above([&] { std::fputs("another\n", err); });
  EXPECT_EQ(testing::read_back(err),
            "\rpairconv: 1 of 4 renames"
            "pairconv: a message\n"
            "\rpairconv: 3"
            "\r           \ranother\n");
}

// Stepped by the test on a fake clock: nothing until a second after the
// first renames are planned (not after the start, which may have waited
// for a count typed at the terminal), then the figures, erased at the end.
TEST(Progress, DrawsOnceASecondHasGoneAndErasesAtFinish) {
  std::FILE* err = std::tmpfile();
  ProgressLine line(err, write_bytes, true);
  double now = 100;
  Progress progress(
      line, 1, [&] { return now; }, Progress::Ticks::kByOwner);
  progress.tick();
  now = 130;
  progress.renames_planned(10);
  now = 130.9;
  progress.tick();
  progress.renames_planned(10);
  for (int tried = 0; tried < 5; ++tried) {
    progress.rename_tried();
  }
  now = 131;
  progress.tick();
  for (int tried = 0; tried < 5; ++tried) {
    progress.rename_tried();
  }
  now = 132;
  progress.tick();
  progress.finish();
  progress.tick();
  const std::string last = "pairconv: 10 of 20 renames, 5/s, 0:02 left";
  EXPECT_EQ(testing::read_back(err), "\rpairconv: 5 of 20 renames, 5/s, 0:03 left\r" + last + "\r" +
                                         std::string(last.size(), ' ') + "\r");
}

// With its own thread, the line is drawn from there while the run writes
// messages above it, and is gone once the run has finished.
TEST(Progress, RedrawsFromItsOwnThread) {
  std::FILE* err = std::tmpfile();
  std::promise<void> drawing;
  std::once_flag first_draw;
  ProgressLine line(err, write_bytes, true, {.columns = [&] {
                      std::call_once(first_draw, [&] { drawing.set_value(); });
                      return 80;
                    }});
  std::atomic<double> now{0};
  Progress progress(line, 1, [&] { return now.load(); });
  progress.renames_planned(10);
  progress.rename_tried();
  now = 5;
  drawing.get_future().wait();
  line.write_above([&] { std::fputs("pairconv: a message\n", err); });
  progress.rename_tried();
  progress.finish();
  Screen screen(80);
  screen.catch_up(err);
  EXPECT_EQ(screen.rows(), (std::vector<std::string>{"pairconv: a message", ""}));
  std::fclose(err);
}

}  // namespace
}  // namespace pairconv
