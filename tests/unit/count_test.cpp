/*
 * Holds the reading of a count to what scanf's %d does: leading blanks are skipped, a sign may
 * follow, and the digits end at the first other character. Numbers in range are compared with
 * sscanf itself, while failures have a table of expected statuses. The last test reads from a
 * stream, where the text after the number must stay unread.
 */
#include "count.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace pairconv {
namespace {

using Status = ParsedCount::Status;

// For 0x10 both must give 0, as %d stops at the x, and 5000 leading zeros must not count as
// overflow. The last input is built with its length, so the string keeps its NUL byte, where
// sscanf stops and reads 8.
TEST(ParseCount, AgreesWithScanfOnEveryNumberInRange) {
  const std::string inputs[] = {"0",
                                "7",
                                "  7 9",
                                "+007",
                                "-4",
                                "12abc",
                                "0x10",
                                "\t\n\v\f\r 5",
                                "-0",
                                "+0",
                                "2147483647",
                                "-2147483648",
                                std::string(5000, '0') + "42",
                                "42\n",
                                "3.9",
                                "1e5",
                                std::string("8\0"
                                            "9",
                                            3)};
  for (const std::string& input : inputs) {
    int expected = 0;
    ASSERT_EQ(std::sscanf(input.c_str(), "%d", &expected), 1) << input;
    const ParsedCount parsed = parse_count(input);
    EXPECT_EQ(parsed.status, Status::kOk) << input;
    EXPECT_EQ(parsed.value, expected) << input;
  }
}

// The limits are tried one past each end of a 32-bit int. These stay out of the sscanf comparison
// because its result is undefined for a number that does not fit.
TEST(ParseCount, RejectsWhatHoldsNoNumberOrTooLargeOne) {
  const struct {
    std::string input;
    Status status;
  } cases[] = {
      {"", Status::kNoNumber},
      {" \n\t", Status::kNoNumber},
      {"abc", Status::kNoNumber},
      {"-", Status::kNoNumber},
      {"- 5", Status::kNoNumber},
      {"+-5", Status::kNoNumber},
      {std::string("\0"
                   "5",
                   2),
       Status::kNoNumber},
      {"2147483648", Status::kOutOfRange},
      {"-2147483649", Status::kOutOfRange},
      {"99999999999999999999", Status::kOutOfRange},
      {"-" + std::string(400, '9'), Status::kOutOfRange},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_count(c.input).status, c.status) << c.input;
  }
}

TEST(ReadCount, ConsumesOnlyTheNumber) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  std::fputs("  \n-12 rest", stream);
  std::rewind(stream);
  const ParsedCount parsed = read_count(stream);
  EXPECT_EQ(parsed.status, Status::kOk);
  EXPECT_EQ(parsed.value, -12);
  char rest[16] = {};
  // The space that ended the number must still be there, so the character read to find the end has
  // to go back to the stream.
  ASSERT_NE(std::fgets(rest, sizeof rest, stream), nullptr);
  EXPECT_STREQ(rest, " rest");
  std::fclose(stream);
}

}  // namespace
}  // namespace pairconv
