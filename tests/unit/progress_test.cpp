#include "progress.h"

#include <gtest/gtest.h>

#include "captured_run.h"

namespace pairconv {
namespace {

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
  ProgressLine cut(narrow, write_bytes, true, 12);
  cut.draw("pairconv: 10 renames");
  EXPECT_EQ(testing::read_back(narrow), "\rpairconv: 1");

  std::FILE* quiet = std::tmpfile();
  ProgressLine disabled(quiet, write_bytes, false);
  disabled.draw("pairconv: 10 renames");
  disabled.write_above([&] { std::fputs("text\n", quiet); });
  EXPECT_EQ(testing::read_back(quiet), "text\n");
}

}  // namespace
}  // namespace pairconv
