// pairconv as its users run it: the built program on real files in a fresh
// temporary directory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "program_harness.h"

namespace pairconv::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Whether an error line names both files of a rename.
::testing::Matcher<std::string> rename_error(const std::string& from, const std::string& to) {
  // The match ends at the colon because the reason after it is the system's own wording, which
  // differs between platforms. As only the start is compared, further error lines would still
  // pass, so tests that allow a single failure need their own line count.
  return StartsWith("pairconv: cannot rename '" + from + "' to '" + to + "': ");
}

// Comparing the whole tree catches a leftover original or a stray file as well as a missing
// result.
TEST(Conversion, ConvertsEveryPairAndWritesTheManifest) {
  TempDir dir;
  make_pairs(dir.path(), 12);
  const RunResult result = run_pairconv(dir.path(), {}, {.standard_input = "12\n"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_tree(dir.path()), converted_tree(12));
}

// The grammar itself is the unit table's (count_test.cpp); here, that the
// program reads it from its real standard input, across lines, and stops
// after the number.
TEST(Conversion, ReadsTheCountAsScanfDoes) {
  const struct {
    const char* input;
    int count;
  } cases[] = {{"  7 9", 7}, {"\t\n3", 3}};
  for (const auto& c : cases) {
    TempDir dir;
    make_pairs(dir.path(), 13);
    const RunResult result = run_pairconv(dir.path(), {}, {.standard_input = c.input});
    EXPECT_EQ(result.status, 0) << c.input;
    EXPECT_EQ(read_file(dir / ".info"), expected_manifest(c.count)) << c.input;
    EXPECT_TRUE(fs::exists(dir / ("." + std::to_string(c.count) + ".out")) || c.count == 0);
    EXPECT_TRUE(fs::exists(dir / (std::to_string(c.count + 1) + ".in"))) << c.input;
  }
}

TEST(Conversion, CountOfZeroOrLessRenamesNothing) {
  for (const int count : {0, -4}) {
    TempDir dir;
    make_pairs(dir.path(), 3);
    Tree expected = read_tree(dir.path());
    const RunResult result =
        run_pairconv(dir.path(), {}, {.standard_input = std::to_string(count) + "\n"});
    EXPECT_EQ(result.status, 0) << count;
    EXPECT_EQ(result.err, "");
    // Even with no pair to rename, the run succeeds and writes a manifest, so that is the one
    // difference from the tree read beforehand.
    expected[".info"] = expected_manifest(count);
    EXPECT_EQ(read_tree(dir.path()), expected) << count;
  }
}

TEST(Conversion, MissingFileIsReportedAndTheRestStillConverted) {
  TempDir dir;
  make_pairs(dir.path(), 5);
  fs::remove(dir / "3.ans");
  const RunResult result = run_pairconv(dir.path(), {}, {.standard_input = "5"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, rename_error("3.ans", ".3.out"));
  if (!target_is_windows()) {
    EXPECT_EQ(result.err,
              "pairconv: cannot rename '3.ans' to '.3.out': No such file or directory\n");
  }
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
  Tree expected = converted_tree(5);
  // Only the missing file's target is absent; its partner 3.in is still expected to be renamed.
  expected.erase(".3.out");
  EXPECT_EQ(read_tree(dir.path()), expected);
}

TEST(Conversion, ExistingTargetIsNeverReplaced) {
  TempDir dir;
  make_pairs(dir.path(), 3);
  // This text differs from the pair's own data, so an overwritten target would show in the tree
  // comparison.
  write_file(dir / ".2.in", "left over from before\n");
  const RunResult result = run_pairconv(dir.path(), {}, {.standard_input = "3"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, rename_error("2.in", ".2.in"));
  Tree expected = converted_tree(3);
  expected[".2.in"] = "left over from before\n";
  expected["2.in"] = data_contents("2.in");
  EXPECT_EQ(read_tree(dir.path()), expected);
}

TEST(Conversion, FilesAboveTheCountAreLeftAlone) {
  TempDir dir;
  make_pairs(dir.path(), 5);
  const RunResult result = run_pairconv(dir.path(), {}, {.standard_input = "3"});
  EXPECT_EQ(result.status, 0) << result.err;
  Tree expected = converted_tree(3);
  for (const char* name : {"4.in", "4.ans", "5.in", "5.ans"}) {
    expected[name] = data_contents(name);
  }
  EXPECT_EQ(read_tree(dir.path()), expected);
}

TEST(Conversion, ReplacesAnExistingManifestAndSecondRunFailsEveryRename) {
  TempDir dir;
  make_pairs(dir.path(), 2);
  write_file(dir / ".info", "an older, longer manifest\nwith\nmore lines\n");
  ASSERT_EQ(run_pairconv(dir.path(), {}, {.standard_input = "2"}).status, 0);
  EXPECT_EQ(read_tree(dir.path()), converted_tree(2));

  const RunResult again = run_pairconv(dir.path(), {}, {.standard_input = "+02"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(std::count(again.err.begin(), again.err.end(), '\n'), 4) << again.err;
  EXPECT_THAT(again.err, HasSubstr("cannot rename '2.ans' to '.2.out'"));
  EXPECT_EQ(read_tree(dir.path()), converted_tree(2));

  // A smaller count would leave pair 2 out of .info: refused, all kept.
  const RunResult smaller = run_pairconv(dir.path(), {}, {.standard_input = "1"});
  EXPECT_EQ(smaller.status, 2);
  EXPECT_THAT(smaller.err, HasSubstr("so is '.2.in', beyond the count of 1")) << smaller.err;
  EXPECT_EQ(read_tree(dir.path()), converted_tree(2));
}

TEST(Conversion, WithoutAValidCountNothingIsTouched) {
  // In order: no input, only whitespace, no digits, a sign alone, a sign parted from its digits,
  // one above and one below the 32-bit int range, and a number too big even for 64 bits.
  for (const char* input :
       {"", "  \n\t ", "abc", "-", "- 5", "2147483648", "-2147483649", "99999999999999999999"}) {
    TempDir dir;
    make_pairs(dir.path(), 3);
    // No run here could produce this count of 7, so a rewritten manifest would show.
    write_file(dir / ".info", "7\n1000\n");
    const Tree before = read_tree(dir.path());
    const RunResult result = run_pairconv(dir.path(), {}, {.standard_input = input});
    // Status 2 means that the run stopped before changing anything, while 1 is used where it went
    // ahead and some step failed.
    EXPECT_EQ(result.status, 2) << '"' << input << '"';
    EXPECT_THAT(result.err, StartsWith("pairconv: ")) << input;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(read_tree(dir.path()), before) << input;
  }
}

TEST(Conversion, ManifestThatCannotBeWrittenFailsCleanly) {
  TempDir dir;
  make_pairs(dir.path(), 2);
  // A directory under the manifest's name makes the write fail even for root, which permissions
  // would not.
  fs::create_directory(dir / ".info");
  const RunResult result = run_pairconv(dir.path(), {}, {.standard_input = "2"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, StartsWith("pairconv: cannot write '.info': "));
  Tree expected = converted_tree(2);
  // read_tree gives a directory as this text, so the entry also proves that the obstacle was not
  // replaced.
  expected[".info"] = "<dir>";
  EXPECT_EQ(read_tree(dir.path()), expected);  // renames done, nothing stray
}

}  // namespace
}  // namespace pairconv::testing
