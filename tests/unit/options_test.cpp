#include "options.h"

#include <gtest/gtest.h>

namespace pairconv {
namespace {

TEST(ParseArguments, ReadsOptionsTheWayGetoptLongDoes) {
  ParsedArguments parsed = parse_arguments({"-nv", "-c12", "--directory", "data", "--undo"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.options.dry_run);
  EXPECT_TRUE(parsed.options.verbose);
  EXPECT_TRUE(parsed.options.undo);
  EXPECT_EQ(parsed.options.count_source, CountSource::kArgument);
  EXPECT_EQ(parsed.options.count, 12);
  EXPECT_EQ(parsed.options.directory, "data");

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
      {{"stray"}, "extra operand 'stray'", true},
      {{"-"}, "extra operand '-'", true},
      {{"--", "-n"}, "extra operand '-n'", true},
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
  };
  for (const auto& c : cases) {
    const ParsedArguments parsed = parse_arguments(c.arguments);
    EXPECT_EQ(parsed.error, c.error) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.suggest_help, c.suggest_help) << ::testing::PrintToString(c.arguments);
  }
}

}  // namespace
}  // namespace pairconv
