/*
 * Drives run_rename_pass with a callable in place of the disk, so the exact sequence of renames
 * can be checked without touching a file. The pass takes a direction and an inclusive range of
 * pairs, calls the operation for each file and reports each result to a listener; a stop check and
 * a source of absent pairs are optional. The tests compare the calls received with the returned
 * summary, including at the limits of int.
 */
#include "rename_pass.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace pairconv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records each rename the pass asks for, failing the ones it is told to.
struct RecordingDisk {
  // Filled before the failure check, so a refused rename is listed as well.
  std::vector<std::string> calls;
  std::vector<std::string> failing_sources;

  RenameOperation operation() {
    // The lambda keeps a pointer to this object, so the disk has to outlive the pass and stay
    // where it is.
    return [this](const char* from, const char* to) -> RenameResult {
      calls.push_back(std::string(from) + " -> " + to);
      for (const std::string& failing : failing_sources) {
        if (failing == from) {
          return {.error = 2};
        }
      }
      return {};
    };
  }
};

const RenameListener kIgnore = [](const char*, const char*, const RenameResult&) {};

TEST(RenamePass, RenamesInputThenAnswerPairByPair) {
  RecordingDisk disk;
  const PassSummary summary =
      run_rename_pass(Direction::kConvert, 1, 12, disk.operation(), kIgnore);
  // An assertion that ends the test, because the indexes below would be out of range in a shorter
  // list. Pair n starts at index 2(n - 1), so pair 10 is at 18, which also shows that pairs go in
  // numeric order and not in the order of their names.
  ASSERT_EQ(disk.calls.size(), 24u);
  EXPECT_EQ(disk.calls[0], "1.in -> .1.in");
  EXPECT_EQ(disk.calls[1], "1.ans -> .1.out");
  EXPECT_EQ(disk.calls[2], "2.in -> .2.in");
  EXPECT_EQ(disk.calls[18], "10.in -> .10.in");
  EXPECT_EQ(disk.calls[23], "12.ans -> .12.out");
  EXPECT_EQ(summary.succeeded, 24);
  EXPECT_EQ(summary.failed, 0);
}

TEST(RenamePass, UndoMovesTheSameFilesBack) {
  RecordingDisk disk;
  // Undo also goes upward from the first pair, input before answer; it does not replay the
  // conversion backwards.
  run_rename_pass(Direction::kUndo, 1, 2, disk.operation(), kIgnore);
  EXPECT_THAT(disk.calls,
              ElementsAre(".1.in -> 1.in", ".1.out -> 1.ans", ".2.in -> 2.in", ".2.out -> 2.ans"));
}

TEST(RenamePass, CountOfZeroOrLessDoesNothing) {
  for (const int count : {0, -4, INT_MIN}) {
    RecordingDisk disk;
    run_rename_pass(Direction::kConvert, 1, count, disk.operation(), kIgnore);
    EXPECT_THAT(disk.calls, IsEmpty()) << count;
  }
}

TEST(RenamePass, FailureIsReportedAndThePassGoesOn) {
  RecordingDisk disk;
  disk.failing_sources = {"2.in"};
  std::vector<std::string> reports;
  const PassSummary summary = run_rename_pass(
      Direction::kConvert, 1, 3, disk.operation(),
      [&](const char* from, const char* to, const RenameResult& result) {
        reports.push_back(std::string(from) + " " + to + " " + std::to_string(result.error));
      });
  EXPECT_EQ(disk.calls.size(), 6u);
  // Index 2 is the input of pair 2, which fails; index 3 shows that its answer file is still
  // tried.
  EXPECT_EQ(reports[2], "2.in .2.in 2");
  EXPECT_EQ(reports[3], "2.ans .2.out 0");
  EXPECT_EQ(summary.succeeded, 5);
  EXPECT_EQ(summary.failed, 1);
  // The highest pair moved, not a number of successes: the failure in pair 2 does not hold it
  // back.
  EXPECT_EQ(summary.last_pair_moved, 3);
}

TEST(RenamePass, EndsAfterTheLargestPairNumber) {
  RecordingDisk disk;
  // The last pair is the largest int, so a loop that stepped an int counter past it would overflow
  // instead of ending.
  run_rename_pass(Direction::kConvert, INT_MAX - 1, INT_MAX, disk.operation(), kIgnore);
  EXPECT_THAT(disk.calls,
              ElementsAre("2147483646.in -> .2147483646.in", "2147483646.ans -> .2147483646.out",
                          "2147483647.in -> .2147483647.in", "2147483647.ans -> .2147483647.out"));
}

TEST(RenamePass, StopsBeforeTheNextRenameOnceAskedAndFinishesTheOneInProgress) {
  // Of six renames, 0 stops before the first, 2 falls between two pairs, and 1 and 5 split a pair,
  // leaving its answer file unmoved.
  for (const std::size_t stop_after : {0u, 1u, 2u, 5u}) {
    RecordingDisk disk;
    // The request arrives while rename number `stop_after` is in progress.
    const PassSummary summary =
        run_rename_pass(Direction::kConvert, 1, 3, disk.operation(), kIgnore,
                        [&] { return disk.calls.size() >= stop_after; });
    EXPECT_EQ(disk.calls.size(), stop_after);
    EXPECT_EQ(summary.tried(), static_cast<std::int64_t>(stop_after));
    EXPECT_TRUE(summary.stopped);
  }
  // A check that keeps answering no must not mark the pass as stopped.
  RecordingDisk disk;
  const PassSummary whole =
      run_rename_pass(Direction::kConvert, 1, 3, disk.operation(), kIgnore, [] { return false; });
  EXPECT_EQ(whole.tried(), 6);
  EXPECT_FALSE(whole.stopped);
}

// A count far beyond the pairs present costs what the directory holds, not
// what the count says: after kMissingPairsNamed pairs in a row with no file,
// the pass skips to the next pair present, telling the gap in one report,
// and after the last one it skips to the end.
TEST(RenamePass, SkipsRunsOfAbsentPairsAfterNamingTheFirst) {
  // Has to stay in ascending order, as the lookup below returns the first number that is not
  // smaller than the pair asked for.
  const std::vector<std::int64_t> present = {1, 2, 40};
  std::vector<std::string> told;
  const AbsentPairs absent{.next_present =
                               [&](std::int64_t pair) {
                                 for (const std::int64_t number : present) {
                                   if (number >= pair) {
                                     return number;
                                   }
                                 }
                                 // Larger than any pair number in the range, this says that no
                                 // pair is left and lets the pass skip to its end.
                                 return std::int64_t{INT64_MAX};
                               },
                           .skipped =
                               [&](std::int64_t first, std::int64_t last) {
                                 // Both bounds are inclusive. After pair 2, pairs 3 to 12 are
                                 // tried one by one, so the first gap told is 13-39.
                                 told.push_back(std::to_string(first) + "-" + std::to_string(last));
                               }};
  std::vector<std::int64_t> tried;
  const PassSummary summary = run_rename_pass(
      Direction::kConvert, 1, INT_MAX,
      [&](const char* from, const char*) -> RenameResult {
        // Parsing stops at the dot, so 40.in gives 40. This works only for converting, since the
        // sources of an undo begin with a dot.
        const std::int64_t pair = std::stoll(from);
        tried.push_back(pair);
        const bool here = std::find(present.begin(), present.end(), pair) != present.end();
        return here ? RenameResult{} : RenameResult{.error = 2, .not_found = true};
      },
      kIgnore, nullptr, &absent);
  const std::int64_t named = kMissingPairsNamed;
  EXPECT_THAT(told,
              ElementsAre("13-39", std::to_string(41 + named) + "-" + std::to_string(INT_MAX)));
  // Three present pairs and twice ten absent ones, at two files each, make 46 calls.
  EXPECT_EQ(tried.size(), 2 * (3 + 2 * named)) << "pairs 1, 2, 40 and ten missing after each";
  EXPECT_EQ(summary.succeeded, 6);
  // Skipped renames count as tried too; the total of 4,294,967,294 does not fit an int, hence the
  // 64-bit arithmetic.
  EXPECT_EQ(summary.tried(), 2 * std::int64_t{INT_MAX});
  EXPECT_EQ(summary.last_pair_moved, 40);
}

}  // namespace
}  // namespace pairconv
