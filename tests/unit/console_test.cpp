#include "console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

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

// A directory's files are named under it with the system's separator; a
// backslash ends a directory only where it is one.
TEST(JoinedPath, AddsTheSeparatorUnlessTheDirectoryEndsInOne) {
  const struct {
    const char* directory;
    const char* separator;
    const char* joined;
  } cases[] = {
      {"data", "/", "data/1.in"},
      {"data/", "/", "data/1.in"},
      {"end\\", "/", "end\\/1.in"},
      {"C:\\data", "\\", "C:\\data\\1.in"},
      {"C:\\data\\", "\\", "C:\\data\\1.in"},
      {"C:/data/", "\\", "C:/data/1.in"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(joined_path(c.directory, "1.in", c.separator), c.joined) << c.directory;
  }
}

// Every message stays one line, whatever a name holds, and reads back as
// the name in a shell: control characters go outside the quotes, and an
// apostrophe never ends them.
TEST(Console, QuotesNamesOnOneLine) {
  const struct {
    std::string name;
    std::string quoted;
  } cases[] = {
      {"plain", "'plain'"},
      {"it's", "\"it's\""},
      {"it's $5", "'it'\\''s $5'"},
      {"a\nb", "'a'$'\\n''b'"},
      {"tab\t", "'tab'$'\\t'"},
      {"\x1b[2J\x7f", "''$'\\033''[2J'$'\\177'"},
      {"new\nline's", "'new'$'\\n''line'\\''s'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pairconv::quoted(c.name), c.quoted) << c.name;
  }
}

// Beside other jobs, a directory's lines are kept and written together,
// messages and listing in the order they came, and directories in the
// order they were named, whichever is done first.
TEST(Console, HeldLinesComeTogetherInTheOrderNamed) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  OutputState shared;
  {
    Console first(log, log);
    Console second(log, log);
    Console third(log, log);
    for (Console* console : {&first, &second, &third}) {
      console->share_output(shared);
    }
    first.hold_in_order(0);
    second.hold_in_order(1);
    third.hold_in_order(2);  // says nothing
    first.line("a1");
    second.line("b1");
    first.error("a2");
    second.line("b2");
    third.release();
    second.release();
    EXPECT_EQ(read_all(log), "");  // the first is not done yet
    first.line("a3");
  }
  EXPECT_EQ(read_all(log), "a1\npairconv: a2\na3\nb1\nb2\n");
  std::fclose(log);
}

// Past what a console or the done directories may keep, a job waits for its
// turn and then writes; the order is kept all the same.
TEST(Console, LargeOutputWaitsForItsTurn) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  OutputState shared;
  const std::string nearly_a_mebibyte(1000 * 1000, 'x');
  Console first(log, log);
  first.share_output(shared);
  first.hold_in_order(0);
  first.line("first");
  std::thread later_ones([&] {
    // Ten directories of nearly 1 MB each, then one of 2 MB that writes as
    // it goes.
    for (std::size_t place = 1; place <= 11; ++place) {
      Console console(log, log);
      console.share_output(shared);
      console.hold_in_order(place);
      console.line(std::to_string(place));
      console.line(nearly_a_mebibyte);
      if (place == 11) {
        console.line(nearly_a_mebibyte);
      }
    }
  });
  first.release();
  later_ones.join();
  std::string expected = "first\n";
  for (int place = 1; place <= 11; ++place) {
    expected += std::to_string(place) + "\n" + nearly_a_mebibyte + "\n";
  }
  expected += nearly_a_mebibyte + "\n";
  EXPECT_TRUE(read_all(log) == expected);
  std::fclose(log);
}

TEST(Console, NumbersForPeople) {
  EXPECT_EQ(with_thousands(0), "0");
  EXPECT_EQ(with_thousands(999), "999");
  EXPECT_EQ(with_thousands(1234), "1,234");
  EXPECT_EQ(with_thousands(4294967294), "4,294,967,294");
}

}  // namespace
}  // namespace pairconv
