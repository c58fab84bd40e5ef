/*
 * Checks count_present_pairs on listings written as plain name lists. count_in plays the directory
 * by feeding the names to the visitor it is handed, and the tests compare the status, the count
 * and the stray name.
 */
#include "auto_count.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pairconv {
namespace {

using Status = PresentPairs::Status;

PresentPairs count_in(Direction direction, const std::vector<std::string>& names) {
  PresentPairs result;
  const SysError error = count_present_pairs(
      direction,
      [&](const std::function<void(std::string_view)>& visit) {
        // Names arrive in the order given: the first case puts 2.ans ahead of 1.in, so counting
        // cannot rely on a sorted listing.
        for (const std::string& name : names) {
          visit(name);
        }
        return SysError{0};
      },
      result);
  EXPECT_EQ(error, 0);
  return result;
}

// The count is the unbroken run of complete pairs from 1. With pairs 1 and 3 present it stays 1,
// and 3.in is the stray.
TEST(CountPresentPairs, FindsTheCompletePairsAndRefusesWhatLiesBeyond) {
  const struct {
    std::vector<std::string> names;
    Status status;
    int count;
    std::string stray;
  } cases[] = {
      {{"2.ans", "1.in", "2.in", "1.ans", ".info", "notes.txt", ".1.in"}, Status::kOk, 2, ""},
      {{"1.in", "1.ans", "2.in"}, Status::kStray, 1, "2.in"},           // input without answer
      {{"1.in", "1.ans", "2.ans"}, Status::kStray, 1, "2.ans"},         // answer without input
      {{"1.in", "1.ans", "3.in", "3.ans"}, Status::kStray, 1, "3.in"},  // a gap
      {{"2.in", "2.ans"}, Status::kStray, 0, "2.in"},
      {{}, Status::kNoPairs, 0, ""},
      {{"01.in", "+1.in", "1.in.bak", "x.in", "1.ANS"}, Status::kNoPairs, 0, ""},
      {{"1.ans"}, Status::kStray, 0, "1.ans"},
      {{"1.in", "1.ans", "9999999999.in"}, Status::kOk, 1, ""},  // not a pair number
  };
  for (const auto& c : cases) {
    const PresentPairs result = count_in(Direction::kConvert, c.names);
    EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.names);
    EXPECT_EQ(result.count, c.count) << ::testing::PrintToString(c.names);
    EXPECT_EQ(result.stray, c.stray) << ::testing::PrintToString(c.names);
  }
}

// Only dotted names count for an undo: 3.in and 3.ans are passed over, so .4.in, lacking .4.out,
// is the stray after two pairs.
TEST(CountPresentPairs, UndoCountsConvertedPairs) {
  const PresentPairs result =
      count_in(Direction::kUndo, {".1.in", ".1.out", ".2.in", ".2.out", "3.in", "3.ans", ".4.in"});
  EXPECT_EQ(result.status, Status::kStray);
  EXPECT_EQ(result.count, 2);
  EXPECT_EQ(result.stray, ".4.in");
}

}  // namespace
}  // namespace pairconv
