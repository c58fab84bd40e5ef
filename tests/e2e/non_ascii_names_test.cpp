// File and directory names outside ASCII in what pairconv writes: as their
// exact UTF-8 bytes into files, and as the same characters on a terminal.
// Run against the Windows build under Wine, the terminal is a Windows
// console, which shows narrow text in its own code page: there pairconv has
// to write wide characters for the names to come out right.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_harness.h"

namespace pairconv::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Name {
  const char* script;
  std::string name;
  // A console keeps one UTF-16 unit a cell; Wine's shows the two halves of
  // a character outside the Basic Multilingual Plane as two U+FFFD.
  bool outside_bmp = false;
};

const std::vector<Name> kNames = {
    {"Latin with accents", "données-é"},
    {"Cyrillic", "тестовые"},
    {"CJK", "測試資料"},
    {"outside the BMP", "data-\xF0\x9F\x98\x80", true},
};

// The directory as pairconv names it in front of a file.
std::string prefix(const std::string& dir) {
  return dir + (target_is_windows() ? "\\" : "/");
}

bool is_valid_utf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || i + length > text.size()) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

TEST(NonAsciiNames, ListingAndMessagesNameTheDirectoryExactly) {
  for (const Name& c : kNames) {
    TempDir here;
    fs::create_directory(here / c.name);
    make_pairs(here / c.name, 2);
    fs::remove(here / c.name / "2.ans");
    const RunResult result = run_pairconv(here.path(), {"-v", "-C", c.name, "-c", "2"});
    const std::string sub = prefix(c.name);
    EXPECT_EQ(result.status, 1) << c.script;
    EXPECT_THAT(result.out, StartsWith("'" + sub + "1.in' -> '" + sub + ".1.in'\n'" + sub +
                                       "1.ans' -> '" + sub + ".1.out'\n"))
        << c.script;
    EXPECT_THAT(result.out, HasSubstr("wrote '" + sub + ".info' (2, 1000)\n")) << c.script;
    EXPECT_THAT(result.err,
                StartsWith("pairconv: cannot rename '" + sub + "2.ans' to '" + sub + ".2.out': "))
        << c.script;
    EXPECT_TRUE(is_valid_utf8(result.out)) << c.script;
    EXPECT_TRUE(is_valid_utf8(result.err)) << c.script;
    EXPECT_EQ(read_file(here / c.name / ".info"), expected_manifest(2)) << c.script;
  }
}

// pairconv with all three standard streams on a terminal.
TEST(NonAsciiNames, TerminalShowsTheNamesAsTheyAre) {
  for (const Name& c : kNames) {
    if (c.outside_bmp && target_is_windows()) {
      continue;
    }
    TempDir here;
    fs::create_directory(here / c.name);
    make_pairs(here / c.name, 1);
    const std::string sub = prefix(c.name);
    const std::string listing =
        "'" + sub + "1.in' -> '" + sub + ".1.in'\n'" + sub + "1.ans' -> '" + sub + ".1.out'\n";
    const RunningProgram program =
        start_pairconv(here.path(), {"-n", "-C", c.name, "-c", "1"}, {.on_terminal = true});
    EXPECT_THAT(read_terminal(program, listing), HasSubstr(listing)) << c.script;
    EXPECT_EQ(wait_for(program).status, 0) << c.script;
  }
}

}  // namespace
}  // namespace pairconv::testing
