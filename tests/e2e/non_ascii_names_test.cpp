// File and directory names outside ASCII in what pairconv writes: as their
// exact UTF-8 bytes into files, and as the same characters on a terminal.
// Run against the Windows build under Wine, the terminal is a Windows
// console, which shows narrow text in its own code page: there pairconv has
// to write wide characters for the names to come out right.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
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

// What a terminal shows of pairconv run in `dir` with all three standard
// streams on it: its output without control sequences and carriage returns.
std::string run_on_terminal(const fs::path& dir, const std::vector<std::string>& arguments) {
  std::vector<std::string> words = pairconv_command();
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  winsize size{};
  size.ws_row = 25;
  size.ws_col = 200;  // no listing line wraps
  int terminal = -1;
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, &size);
  if (pid < 0) {
    ADD_FAILURE() << "forkpty failed";
    return {};
  }
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) {
      ::_exit(126);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  // Wine's console host may keep the terminal open after pairconv ends, so
  // reading stops once the program has ended and the terminal is quiet.
  std::string raw;
  bool ended = false;
  for (;;) {
    pollfd ready{terminal, POLLIN, 0};
    if (::poll(&ready, 1, ended ? 500 : 100) > 0) {
      char buffer[4096];
      const ssize_t got = ::read(terminal, buffer, sizeof buffer);
      if (got <= 0) {
        break;
      }
      raw.append(buffer, static_cast<std::size_t>(got));
    } else if (ended) {
      break;
    }
    int status = 0;
    if (!ended && ::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
  }
  ::close(terminal);
  if (!ended) {
    ::waitpid(pid, nullptr, 0);
  }

  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '[') {
      // CSI: parameters and intermediates, then one final byte. Wine's
      // console may draw a blank as a move of the cursor to the right.
      const std::size_t start = i + 2;
      for (i = start; i < raw.size() && (raw[i] < 0x40 || raw[i] > 0x7e); ++i) {
      }
      if (i < raw.size() && raw[i] == 'C') {
        const int moves = i > start ? std::atoi(raw.substr(start, i - start).c_str()) : 1;
        text.append(static_cast<std::size_t>(moves), ' ');
      }
    } else if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == ']') {
      // OSC, such as a window title, up to BEL or ST.
      for (i += 2; i < raw.size() && raw[i] != '\a' && raw[i] != '\x1b'; ++i) {
      }
      i += i < raw.size() && raw[i] == '\x1b' ? 1 : 0;
    } else if (raw[i] != '\r') {
      text += raw[i];
    }
  }
  return text;
}

TEST(NonAsciiNames, TerminalShowsTheNamesAsTheyAre) {
  for (const Name& c : kNames) {
    if (c.outside_bmp && target_is_windows()) {
      continue;
    }
    TempDir here;
    fs::create_directory(here / c.name);
    make_pairs(here / c.name, 1);
    const std::string sub = prefix(c.name);
    EXPECT_THAT(run_on_terminal(here.path(), {"-n", "-C", c.name, "-c", "1"}),
                HasSubstr("'" + sub + "1.in' -> '" + sub + ".1.in'\n'" + sub + "1.ans' -> '" + sub +
                          ".1.out'\n"))
        << c.script;
  }
}

}  // namespace
}  // namespace pairconv::testing
