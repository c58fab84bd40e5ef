#include "console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace pairconv {
namespace {

std::string read_all(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    text += static_cast<char>(c);
  }
  return text;
}

TEST(Console, MessagesAndListingInOneFileKeepTheirOrder) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  // Two streams on one file, the listing block-buffered as it is into a file.
  std::FILE* out = ::fdopen(::dup(::fileno(log)), "w");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::setvbuf(out, nullptr, _IOFBF, 4096), 0);
  Console console(out, log);
  console.line("first");
  console.error("second");
  console.line("third");
  EXPECT_TRUE(console.finish_output());
  EXPECT_EQ(read_all(log), "first\npairconv: second\nthird\n");
  std::fclose(out);
  std::fclose(log);
}

TEST(Console, LostOutputStopsTheListingAndIsReportedOnce) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) {
    GTEST_SKIP() << "needs /dev/full";
  }
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  Console console(full, err);
  console.line("listed");
  console.error("a failure");  // flushes the listing, which fails
  console.line("not tried");
  EXPECT_FALSE(console.finish_output());
  EXPECT_EQ(read_all(err), "pairconv: a failure\npairconv: write error: No space left on device\n");
  std::fclose(full);
  std::fclose(err);
}

TEST(Console, NumbersForPeople) {
  EXPECT_EQ(with_thousands(0), "0");
  EXPECT_EQ(with_thousands(999), "999");
  EXPECT_EQ(with_thousands(1234), "1,234");
  EXPECT_EQ(with_thousands(4294967294), "4,294,967,294");
}

}  // namespace
}  // namespace pairconv
