#include "options.h"

#include <gtest/gtest.h>

namespace pairconv {
namespace {

// Short options may be bundled and take their value attached, as in -c12, and a long name may be
// cut short while it stays unique.
TEST(ParseArguments, ReadsOptionsTheWayGetoptLongDoes) {
  ParsedArguments parsed = parse_arguments({"-nv", "-c12", "--directory", "data", "--undo"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.options.dry_run);
  EXPECT_TRUE(parsed.options.verbose);
  EXPECT_TRUE(parsed.options.undo);
  EXPECT_EQ(parsed.options.count_source, CountSource::kArgument);
  EXPECT_EQ(parsed.options.count, 12);
  EXPECT_EQ(parsed.options.directory, "data");

  // An option that needs a value takes the next argument whatever it looks like, so -x is the
  // directory here and not an unknown option. The same rule lets -4 be a count below.
  parsed = parse_arguments({"--count=auto", "-C", "-x", "--dry", "--"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.count_source, CountSource::kAuto);
  EXPECT_EQ(parsed.options.directory, "-x");
  EXPECT_TRUE(parsed.options.dry_run);

  parsed = parse_arguments({"--count", "-4", "--res"});
  EXPECT_EQ(parsed.options.count, -4);
  EXPECT_TRUE(parsed.options.resume);
  EXPECT_EQ(parse_arguments({"-c", "+007"}).options.count, 7);
  EXPECT_TRUE(parse_arguments({}).error.empty());
}

// Operands are directories, in the order given, wherever they stand among
// the options; after "--" even one that looks like an option is one.
TEST(ParseArguments, TakesDirectoryOperandsAnywhere) {
  const ParsedArguments parsed =
      parse_arguments({"a", "-j2", "-", "--no-progress", "b/", "--", "-n", "c"});
  ASSERT_EQ(parsed.error, "");
  // A lone dash is an operand, and b/ keeps its slash. The -n comes after the double dash, so it
  // is listed here and dry_run must stay false.
  EXPECT_EQ(parsed.options.directories, (std::vector<std::string>{"a", "-", "b/", "-n", "c"}));
  EXPECT_EQ(parsed.options.jobs, 2);
  EXPECT_FALSE(parsed.options.show_progress);
  EXPECT_FALSE(parsed.options.dry_run);
  EXPECT_TRUE(parse_arguments({}).options.directories.empty());
  EXPECT_TRUE(parse_arguments({}).options.show_progress);
}

TEST(ParseArguments, NamesWhatIsWrong) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;
    bool suggest_help;
  } cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'", true},
      {{"-x"}, "invalid option -- 'x'", true},
      {{"-nq"}, "invalid option -- 'q'", true},
      {{"-c"}, "option requires an argument -- 'c'", true},
      {{"--count"}, "option '--count' requires an argument", true},
      {{"--verbose=yes"}, "option '--verbose' doesn't allow an argument", true},
      {{"--d"}, "option '--d' is ambiguous; possibilities: '--directory' '--dry-run'", true},
      {{"a", ""}, "invalid directory ''", true},
      {{"-j", "0"}, "invalid number of jobs '0' (1 to 256)", true},
      {{"--jobs=257"}, "invalid number of jobs '257' (1 to 256)", true},
      {{"-j", "2x"}, "invalid number of jobs '2x' (1 to 256)", true},
      {{"-j"}, "option requires an argument -- 'j'", true},
      // A count typed by hand is a sign and digits, nothing else.
      {{"--count=abc"}, "invalid count 'abc'", true},
      {{"-c", "1O"}, "invalid count '1O'", true},
      {{"--count=12abc"}, "invalid count '12abc'", true},
      {{"-c", " 5"}, "invalid count ' 5'", true},
      {{"-c", "+"}, "invalid count '+'", true},
      {{"-c", ""}, "invalid count ''", true},
      {{"-c", "2147483648"},
       "count '2147483648' is out of range (-2147483648 to 2147483647)",
       true},
      {{"--directory="}, "invalid directory ''", true},
      {{"-C", "d", "--failed-list=F"},
       "--failed-list lists the DIRs that did not come out clean; name the DIRs, or give them "
       "with --files0-from",
       true},
      // A list of directories stands for the operands, and standard input
      // holds one thing only.
      {{"--files0-from=list", "a"},
       "extra operand 'a'\ndirectory operands cannot be combined with --files0-from",
       true},
      {{"--files0-from=-"},
       "--files0-from=- reads the directories from standard input, so the count cannot be read "
       "from it too; give it with --count",
       true},
      {{"--files0-from="}, "invalid list of directories ''", true},
      {{"--f=x"},
       "option '--f' is ambiguous; possibilities: '--failed-list' '--files0-from' '--from'",
       true},
  };
  for (const auto& c : cases) {
    const ParsedArguments parsed = parse_arguments(c.arguments);
    EXPECT_EQ(parsed.error, c.error) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.suggest_help, c.suggest_help) << ::testing::PrintToString(c.arguments);
  }
}

// A further -C is relative to the one before, as make -C a -C b and git -C
// a -C b take it; one from the top of a filesystem starts afresh.
TEST(ParseArguments, JoinsARepeatedDirectoryOption) {
  const struct {
    std::vector<std::string> arguments;
    const char* directory;
  } cases[] = {
      {{"-C", "a", "-C", "b"}, "a/b"},
      {{"-C", "a/", "--directory=b", "-Cc"}, "a/b/c"},
      {{"-C", "a", "-C", "/b"}, "/b"},
      {{"-C", "a", "-C", "C:\\b"}, "C:\\b"},
  };
  for (const auto& c : cases) {
    const ParsedArguments parsed = parse_arguments(c.arguments);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.directory, c.directory);
  }
}

// On Windows the help names the status a stop by Ctrl-C ends with there,
// and points to the guides in the ZIP; elsewhere the signal's and the man
// page.
TEST(UsageText, SaysEachSystemsOwnStatusAndDocuments) {
  const std::string windows = usage_text(kWindowsConventions);
  EXPECT_NE(windows.find("\n  -1073741510  stopped by Ctrl-C (STATUS_CONTROL_C_EXIT, as cmd shows "
                         "it); the\n           message says how to go on\n"),
            std::string::npos);
  EXPECT_EQ(windows.find("128+N"), std::string::npos);
  EXPECT_NE(windows.find("docs\\windows.md"), std::string::npos);
  const std::string posix = usage_text(kPosixConventions);
  EXPECT_NE(posix.find("\n  128+N  stopped by signal N (130 for Ctrl-C)"), std::string::npos);
  EXPECT_NE(posix.find("Full documentation: man pairconv"), std::string::npos);
}

}  // namespace
}  // namespace pairconv
