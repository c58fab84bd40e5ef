// Names that Windows treats its own way: a name differing from a data file's
// only in letter case, which a case-sensitive directory (or a Linux
// directory seen through Wine) holds beside it, and the reserved device
// names (NUL, AUX.in, COM1.txt), which are devices in every folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "program_harness.h"

namespace pairconv::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::StartsWith;

// Pair 1, and beside each of its files another file whose name differs only
// in letter case.
void make_pair_beside_other_case(const fs::path& dir) {
  make_pairs(dir, 1);
  write_file(dir / "1.IN", "another input\n");
  write_file(dir / "1.ANS", "another answer\n");
}

TEST(WindowsNames, ANameInOtherLetterCaseIsLeftBesideTheMovedFile) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-c", "1"}, {"--resume", "-c", "1"}}) {
    const std::string context = arguments.front();
    TempDir dry;
    TempDir real;
    make_pair_beside_other_case(dry.path());
    make_pair_beside_other_case(real.path());
    const Tree original = read_tree(real.path());

    const RunResult done =
        expect_dry_run_foretells(dry.path(), real.path(), arguments, {}, context).done;
    EXPECT_EQ(done.status, 0) << context << ": " << done.err;
    EXPECT_EQ(done.err, "") << context;
    const Tree converted = {{".1.in", data_contents("1.in")},
                            {".1.out", data_contents("1.ans")},
                            {"1.IN", "another input\n"},
                            {"1.ANS", "another answer\n"},
                            {".info", expected_manifest(1)}};
    EXPECT_EQ(read_tree(real.path()), converted) << context;

    const RunResult undone = run_pairconv(real.path(), {"--undo"});
    if (target_is_windows()) {
      // Wine finds a name that is not there in any letter case: 1.in, which
      // the undo would give back, answers as 1.IN, so no rename may go on.
      EXPECT_EQ(undone.status, 1) << context;
      EXPECT_THAT(undone.err, StartsWith("pairconv: cannot rename '.1.in' to '1.in': ")) << context;
      EXPECT_EQ(read_tree(real.path()), converted) << context;
    } else {
      EXPECT_EQ(undone.status, 0) << context << ": " << undone.err;
      EXPECT_EQ(read_tree(real.path()), original) << context;
    }
  }
}

TEST(WindowsNames, ADeviceOrAFileIsNoDirectoryToWorkIn) {
  for (const std::string name : {"NUL", "aux.in", "Com1.txt", "1.in"}) {
    TempDir dir;
    make_pairs(dir.path(), 1);
    const Tree before = read_tree(dir.path());
    const RunResult result = run_pairconv(dir.path(), {"-C", name, "-c", "1"});
    EXPECT_EQ(result.status, 2) << name << ": " << result.err;
    EXPECT_THAT(result.err, StartsWith("pairconv: cannot change to directory '" + name + "': "))
        << name;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(read_tree(dir.path()), before) << name;
  }
}

}  // namespace
}  // namespace pairconv::testing
