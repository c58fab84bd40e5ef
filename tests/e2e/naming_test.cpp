// Sets named otherwise (--from), and --check, as users run them: each
// naming converted and undone to the byte, an interrupted run resumed in
// its naming, a complete and an incomplete set checked, and a pattern that
// could reach another file refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "program_harness.h"

namespace pairconv::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A naming as the tests write its files: the input's and answer's name of
// pair n.
struct Naming {
  std::string option;  // --from's argument
  std::string (*input)(int);
  std::string (*answer)(int);
};

std::string padded(int pair, std::size_t width) {
  std::string digits = std::to_string(pair);
  return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

const Naming kNamings[] = {
    {"%02d.in,%02d.ans", [](int n) { return padded(n, 2) + ".in"; },
     [](int n) { return padded(n, 2) + ".ans"; }},
    {"%d.in,%d.out", [](int n) { return std::to_string(n) + ".in"; },
     [](int n) { return std::to_string(n) + ".out"; }},
    {"tree%d.in,tree%d.ans", [](int n) { return "tree" + std::to_string(n) + ".in"; },
     [](int n) { return "tree" + std::to_string(n) + ".ans"; }},
};

// Pairs 1 to `count` in `naming`, each file of bytes of its own (a NUL,
// CR LF and a byte that is not UTF-8 among them, which no text mode keeps).
void make_named_pairs(const fs::path& dir, const Naming& naming, int count) {
  for (int pair = 1; pair <= count; ++pair) {
    for (const std::string& name : {naming.input(pair), naming.answer(pair)}) {
      write_file(dir / name, name + std::string("\0\r\n\xff", 4));
    }
  }
}

Tree converted_named_tree(const Naming& naming, int count) {
  Tree tree;
  for (int pair = 1; pair <= count; ++pair) {
    const std::string n = std::to_string(pair);
    tree["." + n + ".in"] = naming.input(pair) + std::string("\0\r\n\xff", 4);
    tree["." + n + ".out"] = naming.answer(pair) + std::string("\0\r\n\xff", 4);
  }
  tree[".info"] = expected_manifest(count);
  return tree;
}

// 101 pairs take a zero-padded naming past its width: 99, then 100.
constexpr int kPairs = 101;

TEST(OtherNamings, EachConvertsAndUndoesToTheByte) {
  for (const Naming& naming : kNamings) {
    for (const std::vector<std::string>& count :
         {std::vector<std::string>{"--count=auto"}, std::vector<std::string>{}}) {
      TempDir dir;
      make_named_pairs(dir.path(), naming, kPairs);
      const Tree original = read_tree(dir.path());
      std::vector<std::string> arguments = {"--from=" + naming.option};
      arguments.insert(arguments.end(), count.begin(), count.end());
      const RunResult done =
          run_pairconv(dir.path(), arguments, {.standard_input = std::to_string(kPairs) + "\n"});
      EXPECT_EQ(done.status, 0) << naming.option << ": " << done.err;
      EXPECT_EQ(done.err, "");
      EXPECT_EQ(read_tree(dir.path()), converted_named_tree(naming, kPairs)) << naming.option;
      const RunResult undone = run_pairconv(dir.path(), {"--undo", "--from=" + naming.option});
      EXPECT_EQ(undone.status, 0) << naming.option << ": " << undone.err;
      EXPECT_EQ(read_tree(dir.path()), original) << naming.option;
    }
  }
}

// Without --from such a set is converted by nothing: the run says which
// --from would convert it, and leaves it, with no manifest, as it was.
TEST(OtherNamings, ASetNamedOtherwiseGetsItsOptionAndIsLeftAsItWas) {
  for (const Naming& naming : kNamings) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--count=auto"}, std::vector<std::string>{}}) {
      TempDir dir;
      make_named_pairs(dir.path(), naming, 3);
      const Tree original = read_tree(dir.path());
      const RunResult result = run_pairconv(dir.path(), arguments, {.standard_input = "3\n"});
      EXPECT_EQ(result.status, 2) << naming.option;
      const std::string option =
          target_is_windows() ? "\"--from=" + naming.option + "\"" : "--from=" + naming.option;
      EXPECT_THAT(result.err, HasSubstr("to convert its 3 pairs, add " + option)) << naming.option;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
      EXPECT_EQ(read_tree(dir.path()), original) << naming.option;
    }
  }
}

// Stopped half-way, the way out it prints repeats --from: finishing and
// rolling back, run as printed, keep to the naming.
TEST(OtherNamings, AnInterruptedRunIsFinishedOrRolledBackInItsNaming) {
  SKIP_ON_WINDOWS("runs the printed commands with sh");
  constexpr int kHeld = 300;  // more than a pipe holds of -v's listing
  for (const Naming& naming : kNamings) {
    TempDir dir;
    make_named_pairs(dir.path(), naming, kHeld);
    const Tree original = read_tree(dir.path());
    const RunningProgram program =
        start_pairconv(dir.path(), {"-v", "--from=" + naming.option, "-c", std::to_string(kHeld)},
                       {.listing_to_pipe = true});
    ASSERT_FALSE(read_listing(program).empty());
    ::kill(program.pid, SIGINT);
    const RunResult stopped = wait_for(program);
    ASSERT_EQ(stopped.status, 128 + SIGINT) << stopped.err;
    const std::string finish = printed_command(stopped.err, "to finish: ");
    const std::string roll_back = printed_command(stopped.err, "to roll back: ");
    EXPECT_THAT(finish, HasSubstr(" --from=" + naming.option)) << stopped.err;
    EXPECT_THAT(roll_back, HasSubstr(" --from=" + naming.option)) << stopped.err;

    TempDir copy;
    fs::copy(dir.path(), copy.path(), fs::copy_options::recursive);
    EXPECT_EQ(run_printed_command(dir.path(), finish).status, 0) << finish;
    EXPECT_EQ(read_tree(dir.path()), converted_named_tree(naming, kHeld)) << naming.option;
    EXPECT_EQ(run_printed_command(copy.path(), roll_back).status, 0) << roll_back;
    EXPECT_EQ(read_tree(copy.path()), original) << naming.option;
  }
}

// --check passes a complete converted set, and names what keeps one from
// being complete, changing nothing, even while a conversion holds the
// directory; over several directories the end groups them by reason.
TEST(Check, TellsCompleteSetsFromIncompleteOnesAndChangesNothing) {
  const Naming& naming = kNamings[0];
  TempDir root;
  for (const char* name : {"good", "missing", "left", "torn"}) {
    fs::create_directory(root / name);
    make_named_pairs(root / name, naming, 3);
    ASSERT_EQ(run_pairconv(root / name, {"--from=" + naming.option, "--count=auto"}).status, 0);
  }
  fs::remove(root / "missing" / ".2.out");
  write_file(root / "left" / "04.in", "");
  write_file(root / "torn" / ".info", "");
  const Tree before = read_tree(root.path());

  const RunResult good = run_pairconv(root / "good", {"--check", "--from=" + naming.option});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.err, "");
  const RunResult left = run_pairconv(root / "left", {"--check", "--from=" + naming.option});
  EXPECT_EQ(left.status, 1);
  EXPECT_EQ(left.err, "pairconv: '04.in' is not converted (1 file under a data name left)\n");

  const RunResult all = run_pairconv(root.path(), {"--check", "--from=" + naming.option, "-j2",
                                                   "good", "missing", "left", "torn"});
  EXPECT_EQ(all.status, 1) << all.err;
  EXPECT_THAT(all.err,
              HasSubstr("pairconv: 'missing" + std::string(target_is_windows() ? "\\" : "/") +
                        ".2.out' is missing: 1 file of the 3 pairs "));
  EXPECT_THAT(all.err, ::testing::EndsWith(
                           "pairconv: 3 of 4 directories named are not complete converted sets:\n"
                           "pairconv:   converted files missing: 'missing'\n"
                           "pairconv:   files under a data name left: 'left'\n"
                           "pairconv:   .info is torn (empty): 'torn'\n"))
      << all.err;
  // The list of directories comes on standard input: a check reads no count.
  const RunResult listed =
      run_pairconv(root.path(), {"--check", "--from=" + naming.option, "--files0-from=-"},
                   {.standard_input = std::string("good\0left\0", 10)});
  EXPECT_EQ(listed.status, 1) << listed.err;
  EXPECT_THAT(listed.err,
              ::testing::EndsWith("pairconv:   files under a data name left: 'left'\n"));
  EXPECT_EQ(run_pairconv(root.path(), {"--check", "--files0-from=-"},
                         {.standard_input = std::string("good\0", 5)})
                .status,
            0);
  EXPECT_EQ(read_tree(root.path()), before);

  // A conversion in progress holds its directory; a check reads it all
  // the same, and finds it incomplete.
  TempDir busy;
  make_pairs(busy.path(), 300);
  const RunningProgram program =
      start_pairconv(busy.path(), {"-v", "-c", "300"}, {.listing_to_pipe = true});
  ASSERT_FALSE(read_listing(program).empty());
  const RunResult during = run_pairconv(busy.path(), {"--check"});
  EXPECT_EQ(during.status, 1) << during.err;
  EXPECT_EQ(during.err, "pairconv: '.info' is missing, so '.' is not a converted set\n");
  EXPECT_EQ(wait_for(program).status, 0);
  EXPECT_EQ(run_pairconv(busy.path(), {"--check"}).status, 0);
}

// On Windows the way out quotes --from for cmd, which expands %NAME% even
// inside double quotes: pasted there as printed, it finishes the run in its
// naming, and rolls it back.
TEST(OtherNamings, TheWayOutWithItsNamingPastedIntoCmdFinishesAndRollsBack) {
  if (!target_is_windows()) {
    GTEST_SKIP() << "Windows only (runs the printed commands in cmd): not run natively";
  }
  constexpr int kHeld = 300;  // more than a pipe holds of -v's listing
  for (const Naming& naming : kNamings) {
    TempDir parent;
    const fs::path data = parent / "my tests";
    fs::create_directory(data);
    make_named_pairs(data, naming, kHeld);
    const Tree original = read_tree(data);
    const RunningProgram program = start_pairconv(
        parent.path(),
        {"-v", "-C", "my tests", "--from=" + naming.option, "-c", std::to_string(kHeld)},
        {.listing_to_pipe = true});
    ASSERT_FALSE(read_listing(program).empty());
    ::kill(program.pid, SIGINT);
    const RunResult stopped = wait_for(program);
    ASSERT_THAT(stopped.err, ::testing::StartsWith("pairconv: interrupted after ")) << stopped.err;
    const std::string finish = printed_command(stopped.err, "to finish: ");
    EXPECT_THAT(finish, HasSubstr(" \"--from=" + naming.option + "\"")) << stopped.err;
    TempDir copy;
    fs::copy(parent.path(), copy.path(), fs::copy_options::recursive);
    const RunResult finished = type_into_cmd(parent.path(), {finish});
    EXPECT_EQ(read_tree(data), converted_named_tree(naming, kHeld)) << finish << finished.out;
    const RunResult rolled_back =
        type_into_cmd(copy.path(), {printed_command(stopped.err, "to roll back: ")});
    EXPECT_EQ(read_tree(copy / "my tests"), original) << stopped.err << rolled_back.out;
  }
}

TEST(OtherNamings, APatternThatCouldReachAnotherFileIsRefused) {
  struct Case {
    std::string option;
    std::string message;
  };
  std::vector<Case> cases = {
      {"--from=../%d.in,../%d.ans",
       "pairconv: invalid pattern '../%d.in' in --from: a name holds no '/' (it would name a file "
       "in another directory)\n"},
      {"--from=.%d.in,%d.ans",
       "pairconv: invalid pattern '.%d.in' in --from: its names could be converted ones (.N.in, "
       ".N.out)\n"},
      {"--from=%d.in,%d.in",
       "pairconv: invalid naming '%d.in,%d.in' for --from: the input file's pattern and the "
       "answer file's could name one file\n"},
      {"--from=%s.in,%d.ans",
       "pairconv: invalid pattern '%s.in' in --from: '%s' is not a number field (only %d and "
       "%0Nd are; %% is a percent sign)\n"},
  };
  // Windows reads a backslash as a separator, and a colon as a stream.
  if (target_is_windows()) {
    cases.push_back({"--from=sub\\%d.in,sub\\%d.ans",
                     "pairconv: invalid pattern 'sub\\%d.in' in --from: a name holds no '\\' or "
                     "':' on Windows (it would name a file elsewhere, or a stream of one)\n"});
  }
  for (const auto& c : cases) {
    TempDir dir;
    make_pairs(dir.path(), 2);
    const Tree original = read_tree(dir.path());
    const RunResult result = run_pairconv(dir.path(), {c.option, "--count=auto"});
    EXPECT_EQ(result.status, 2) << c.option;
    EXPECT_EQ(result.err, c.message + "Try 'pairconv --help' for more information.\n");
    EXPECT_EQ(read_tree(dir.path()), original) << c.option;
  }
}

}  // namespace
}  // namespace pairconv::testing
