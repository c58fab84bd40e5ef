// A double-click in Explorer starts pairconv.exe in a console window of its
// own, which closes the moment it ends: there pairconv says what it is about
// to do and keeps the window until Enter. Under Wine, started from a
// terminal, pairconv.exe is alone on a console but has no such window; the
// tests say when to take it for one (PAIRCONV_TEST_OWN_CONSOLE=1). A real
// start in a new window is windows_console_window_start.sh.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "program_harness.h"

namespace pairconv::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kOwnConsole = "PAIRCONV_TEST_OWN_CONSOLE=1";
const std::string kHeld = "Press Enter to close this window.";

// Keys reach the program as a console's keys do: Enter as a carriage
// return (a terminal turns it into a line feed, which a console reads as
// Ctrl-J), and nothing echoed by the terminal itself, so that what shows is
// the console's echo, which only a pending read gives.
void type(const RunningProgram& program, std::string_view keys) {
  termios modes{};
  ASSERT_EQ(::tcgetattr(program.terminal, &modes), 0);
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ASSERT_EQ(::tcsetattr(program.terminal, TCSANOW, &modes), 0);
  ASSERT_EQ(::write(program.terminal, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

struct Outcome {
  const char* what;
  std::vector<std::string> arguments;
  const char* count_typed;  // nullptr: the count is not read
  std::vector<std::string> shown;
  int status;
};

// Whatever the outcome, the window stays with the last line saying how to
// close it, reading the console, until Enter.
TEST(ConsoleWindow, OfItsOwnIsHeldUntilEnterWhateverTheOutcome) {
  if (!target_is_windows()) {
    GTEST_SKIP() << "Windows only (a console window of its own): not run natively";
  }
  const std::vector<Outcome> outcomes = {
      {"a conversion, the count typed",
       {},
       "2\r",
       {"pairconv: converting the test data in '", "N.in becomes .N.in and N.ans .N.out",
        "reading the count from standard input"},
       0},
      {"a rename that fails", {"-c", "3"}, nullptr, {"cannot rename '3.in' to '.3.in'"}, 1},
      {"bad usage", {"--no-such-option"}, nullptr, {"unrecognized option"}, 2},
  };
  for (const Outcome& outcome : outcomes) {
    SCOPED_TRACE(outcome.what);
    TempDir dir;
    make_pairs(dir.path(), 2);
    const RunningProgram program = start_pairconv(
        dir.path(), outcome.arguments, {.environment = {kOwnConsole}, .on_terminal = true});
    std::string shown;
    if (outcome.count_typed != nullptr) {
      shown = read_terminal(program, "then Enter)");
      type(program, outcome.count_typed);
    }
    shown += read_terminal(program, kHeld);
    for (const std::string& text : outcome.shown) {
      EXPECT_THAT(shown, HasSubstr(text));
    }
    EXPECT_THAT(shown, HasSubstr(kHeld));
    if (outcome.status == 0) {
      // Done before the wait: the window holds a finished run.
      EXPECT_EQ(read_tree(dir.path()), converted_tree(2));
    }
    // The console echoes keys only to a read that waits for them: the wait
    // is for this line, and it ends it.
    type(program, "zq");
    EXPECT_THAT(read_terminal(program, "zq"), HasSubstr("zq"));
    type(program, "\r");
    EXPECT_EQ(wait_for(program).status, outcome.status);
  }
}

// Runs `command` with cmd /c in `dir` on a terminal, pairconv.exe on its
// PATH and the tests saying that the console is pairconv's own.
RunningProgram start_in_cmd(const fs::path& dir, const std::string& command) {
  CmdWithPairconv cmd = cmd_with_pairconv();
  cmd.words.insert(cmd.words.end(), {"/c", command});
  return start_command(dir, cmd.words,
                       {.environment = {kOwnConsole, cmd.path_setting}, .on_terminal = true});
}

// Not held where the window is not pairconv's own, or its output or input
// goes elsewhere: a held run would never end, and each of these does.
TEST(ConsoleWindow, NotHeldOnAShellsConsoleOrWithAStreamRedirected) {
  if (!target_is_windows()) {
    GTEST_SKIP() << "Windows only (a console window of its own): not run natively";
  }
  {
    SCOPED_TRACE("alone on the console Wine gives it on a Unix terminal");
    TempDir dir;
    make_pairs(dir.path(), 2);
    EXPECT_EQ(wait_for(start_pairconv(dir.path(), {"-c", "2"}, {.on_terminal = true})).status, 0);
    EXPECT_EQ(read_tree(dir.path()), converted_tree(2));
  }
  {
    SCOPED_TRACE("standard input, output and error in files");
    TempDir dir;
    make_pairs(dir.path(), 2);
    const RunResult result =
        run_pairconv(dir.path(), {}, {.standard_input = "2\n", .environment = {kOwnConsole}});
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.err, Not(HasSubstr(kHeld)));
    EXPECT_THAT(result.err, Not(HasSubstr("converting the test data")));
  }
  for (const char* redirect : {">out.txt", "2>err.txt"}) {
    SCOPED_TRACE(redirect);
    TempDir dir;
    make_pairs(dir.path(), 2);
    EXPECT_EQ(wait_for(start_in_cmd(dir.path(), std::string("pairconv -c 2 ") + redirect)).status,
              0);
    Tree expected = converted_tree(2);
    expected[std::string(redirect).substr(std::string(redirect).find('>') + 1)] = "";
    EXPECT_EQ(read_tree(dir.path()), expected);
  }
}

// POSIX has no window to hold, whatever the tests say.
TEST(ConsoleWindow, NeverHeldOnPosix) {
  SKIP_ON_WINDOWS("a terminal that closes when the program ends");
  TempDir dir;
  make_pairs(dir.path(), 2);
  const RunningProgram program =
      start_pairconv(dir.path(), {"-c", "2"}, {.environment = {kOwnConsole}, .on_terminal = true});
  // The whole output: the terminal closes with the program.
  EXPECT_THAT(read_terminal(program, kHeld), Not(HasSubstr(kHeld)));
  EXPECT_EQ(wait_for(program).status, 0);
  EXPECT_EQ(read_tree(dir.path()), converted_tree(2));
}

}  // namespace
}  // namespace pairconv::testing
