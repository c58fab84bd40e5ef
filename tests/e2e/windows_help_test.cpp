// Help as each system's users ask for it and read it: /? on Windows, where
// --help ends by pointing to the documents of the ZIP; on POSIX /? is a
// path like any other, and --help points to the man page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "program_harness.h"

namespace pairconv::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(Help, SlashQuestionMarkIsHelpOnWindowsAlone) {
  TempDir dir;
  make_pairs(dir.path(), 1);
  const Tree before = read_tree(dir.path());
  const RunResult help = run_pairconv(dir.path(), {"--help"});
  const RunResult asked = run_pairconv(dir.path(), {"-c", "1", "/?"});
  // After "--" it is an operand everywhere.
  const RunResult operand = run_pairconv(dir.path(), {"-c", "1", "--", "/?"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(operand.status, 2);
  EXPECT_EQ(operand.out, "");
  if (target_is_windows()) {
    EXPECT_EQ(asked.status, 0);
    EXPECT_EQ(asked.out, help.out);
    EXPECT_THAT(help.out, HasSubstr("\n  -h, --help, /?       display this help and exit\n"));
    EXPECT_THAT(help.out, EndsWith("\nFull documentation: README.md and docs\\windows.md, beside "
                                   "pairconv.exe\n"));
    EXPECT_THAT(help.out, Not(HasSubstr("man pairconv")));
  } else {
    EXPECT_EQ(asked.status, 2);
    EXPECT_EQ(asked.out, "");
    EXPECT_THAT(asked.err, HasSubstr("cannot change to directory '/?'"));
    EXPECT_THAT(help.out, HasSubstr("\n  -h, --help           display this help and exit\n"));
    EXPECT_THAT(help.out, EndsWith("\nFull documentation: man pairconv\n"));
  }
  EXPECT_EQ(read_tree(dir.path()), before);
}

}  // namespace
}  // namespace pairconv::testing
