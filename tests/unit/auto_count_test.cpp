/*
 * Checks how many pairs are found from a directory's names alone. A test hands its names to
 * count_in, which puts them on a fresh in-memory disk, runs the count once and returns the
 * filled-in result, so no case sees another's files. expect_counts does this for a table of cases
 * and compares status, count and stray name. The tests go through converting, undoing, resuming a
 * half-done set, and a disk that ignores letter case.
 */
#include "auto_count.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_disk.h"

namespace pairconv {
namespace {

using Status = PresentPairs::Status;

// The call must return 0 even where the names hold no usable set: such an outcome is told in the
// result's status, not as a disk error. The check is an EXPECT because gtest's ASSERT macros
// cannot stand in a function that returns a value.
PresentPairs count_in(Direction direction, const std::vector<std::string>& names,
                      bool resume = false, bool ignores_case = false) {
  testing::FakeDisk disk(names);
  disk.ignores_case = ignores_case;
  PresentPairs result;
  EXPECT_EQ(count_present_pairs(direction, resume, disk, result), 0);
  return result;
}

struct Case {
  std::vector<std::string> names;
  Status status;
  int count;
  std::string stray;
};

// The disk here tells letter cases apart, and other_naming and lacks_input are not compared, so
// tests that need those look at the result themselves. The names are printed on failure because
// all the cases fail at the same line.
void expect_counts(Direction direction, bool resume, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const PresentPairs result = count_in(direction, c.names, resume);
    EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.names);
    EXPECT_EQ(result.count, c.count) << ::testing::PrintToString(c.names);
    EXPECT_EQ(result.stray, c.stray) << ::testing::PrintToString(c.names);
  }
}

TEST(CountPresentPairs, FindsTheCompletePairsAndRefusesWhatLiesBeyond) {
  expect_counts(
      Direction::kConvert, false,
      {
          {{"2.ans", "1.in", "2.in", "1.ans", ".info", "notes.txt", ".1.in"}, Status::kOk, 2, ""},
          {{"1.in", "1.ans", "2.in"}, Status::kStray, 1, "2.in"},           // input without answer
          {{"1.in", "1.ans", "2.ans"}, Status::kStray, 1, "2.ans"},         // answer without input
          {{"1.in", "1.ans", "3.in", "3.ans"}, Status::kStray, 1, "3.in"},  // a gap
          {{"2.in", "2.ans"}, Status::kStray, 0, "2.in"},
          {{}, Status::kNoPairs, 0, ""},
          {{"01.in", "+1.in", "1.in.bak", "x.in", "1.ANS"}, Status::kNoPairs, 0, ""},
          {{"1.ans"}, Status::kStray, 0, "1.ans"},
          {{"1.in", "1.ans", "9999999999.in"}, Status::kOk, 1, ""},  // not a pair number
          // Far beyond the number of entries: still named, in pass order.
          {{"1.in", "1.ans", "700.ans", "500.ans", "500.in"}, Status::kStray, 1, "500.in"},
      });
}

// A file still under its original name is told apart from a stray: 3.in goes to other_naming, and
// .4.in is the stray although its number is higher.
TEST(CountPresentPairs, UndoCountsConvertedPairs) {
  const PresentPairs result =
      count_in(Direction::kUndo, {".1.in", ".1.out", ".2.in", ".2.out", "3.in", "3.ans", ".4.in"});
  EXPECT_EQ(result.status, Status::kStray);
  EXPECT_EQ(result.count, 2);
  EXPECT_EQ(result.stray, ".4.in");
  EXPECT_EQ(result.other_naming, "3.in");
}

TEST(CountPresentPairs, ResumeTakesEitherNameOfEachFile) {
  // An interrupted run: pairs 1 and 2 converted, pair 3 half, 4 and 5 not yet.
  const std::vector<std::string> half = {".1.in", ".1.out", ".2.in", ".2.out", ".3.in",
                                         "3.ans", "4.in",   "4.ans", "5.in",   "5.ans"};
  // A resumed run accepts both namings, so the direction must make no difference to the result.
  for (const Direction direction : {Direction::kConvert, Direction::kUndo}) {
    expect_counts(direction, true,
                  {
                      {half, Status::kOk, 5, ""},
                      {{".1.in", "1.in", "1.ans"}, Status::kOk, 1, ""},  // a file under both
                      {{".1.in", "1.ans", ".3.out"}, Status::kStray, 1, ".3.out"},
                      {{".1.in", "2.in"}, Status::kStray, 0, ".1.in"},
                  });
  }
  // Without --resume the same set is refused, and the message can tell why.
  const PresentPairs plain = count_in(Direction::kConvert, half);
  // No pair starts at 1 under the original names, hence a count of 0. The first original name met
  // is 3.ans, whose 3.in is already .3.in, so the input is what is lacking.
  EXPECT_EQ(plain.status, Status::kStray);
  EXPECT_EQ(plain.count, 0);
  EXPECT_TRUE(plain.lacks_input);
  EXPECT_EQ(plain.stray, "3.ans");
  EXPECT_EQ(plain.other_naming, ".1.in");
}

// The fake disk lists names as they are stored, 1.IN, and folds case only when a name is looked
// up. Where case matters, pair 1 does not exist and 2.in is left beyond a count of 0.
TEST(CountPresentPairs, OtherLetterCaseCountsWhereTheFilesystemIgnoresCase) {
  const std::vector<std::string> names = {"1.IN", "1.Ans", "2.in", "2.ans"};
  EXPECT_EQ(count_in(Direction::kConvert, names, false, true).count, 2);
  const PresentPairs exact = count_in(Direction::kConvert, names, false, false);
  EXPECT_EQ(exact.count, 0);
  EXPECT_EQ(exact.stray, "2.in");
}

}  // namespace
}  // namespace pairconv
