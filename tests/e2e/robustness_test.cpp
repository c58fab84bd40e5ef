// Trying hard to break pairconv: hostile standard input, kills and signals in
// the middle of a run, a manifest that cannot be written. Whatever
// happens, every file must exist exactly once, under its old name or its new
// one, with its contents, and the manifest must be the old one or a whole new one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <optional>
#include <sstream>

#include "program_harness.h"

namespace pairconv::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// A manifest of an earlier run, recording fewer pairs than any set here.
constexpr char kOldManifest[] = "1\n1000\n";

std::size_t line_count(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Temporary manifest files that a killed run could not clean up.
std::size_t take_temporary_manifests(Tree& tree) {
  std::size_t taken = 0;
  for (auto entry = tree.begin(); entry != tree.end();) {
    if (entry->first.starts_with(".info.tmp.")) {
      entry = tree.erase(entry);
      ++taken;
    } else {
      ++entry;
    }
  }
  return taken;
}

struct Consistency {
  int moved = 0;                    // files found under their new name
  std::size_t temporary_files = 0;  // manifests caught half-way
};

// Checks the promise on a tree made by make_pairs(pairs) with kOldManifest,
// after a run for `count` pairs that may have been stopped at any point.
Consistency expect_consistent(const fs::path& dir, int pairs, int count) {
  Consistency found;
  Tree tree = read_tree(dir);
  found.temporary_files = take_temporary_manifests(tree);
  for (int pair = 1; pair <= pairs; ++pair) {
    const std::string n = std::to_string(pair);
    for (const auto& [old_name, new_name] :
         {std::pair{n + ".in", "." + n + ".in"}, std::pair{n + ".ans", "." + n + ".out"}}) {
      const bool at_old = tree.contains(old_name);
      const bool at_new = tree.contains(new_name);
      EXPECT_NE(at_old, at_new) << old_name << " must be under exactly one name";
      EXPECT_EQ(tree[at_new ? new_name : old_name], data_contents(old_name));
      found.moved += at_new ? 1 : 0;
      tree.erase(old_name);
      tree.erase(new_name);
    }
  }
  if (tree.contains(".info")) {
    EXPECT_THAT(tree[".info"],
                ::testing::AnyOf(std::string(kOldManifest), expected_manifest(count)));
    tree.erase(".info");
  }
  EXPECT_TRUE(tree.empty()) << "unexpected files, first " << tree.begin()->first;
  return found;
}

// Runs `arguments` in a copy of `dir` and returns the tree it leaves.
Tree tree_after(const fs::path& dir, const std::vector<std::string>& arguments,
                const std::string& context) {
  TempDir copy;
  fs::copy(dir, copy.path(), fs::copy_options::recursive);
  const RunResult result = run_pairconv(copy.path(), arguments);
  EXPECT_EQ(result.status, 0) << context << ": " << result.err;
  return read_tree(copy.path());
}

TEST(HostileInput, EveryStandardInputGetsItsDefinedOutcome) {
  const std::string blanks(10 << 20, ' ');
  const struct {
    const char* name;
    std::string input;
    std::optional<int> count;  // none: rejected with status 2
    bool close_input = false;
  } cases[] = {
      {"empty", "", std::nullopt},
      {"closed", "", std::nullopt, true},
      {"only white space", " \t\n\r\v\f ", std::nullopt},
      {"10 MB of blanks first", blanks + "3", 3},
      {"NUL before the number",
       std::string("\0"
                   "3",
                   2),
       std::nullopt},
      {"NUL after the number",
       std::string("3\0"
                   "9",
                   3),
       3},
      {"binary garbage",
       "\x80\xff\xfe\x01\x7f"
       "3",
       std::nullopt},
      {"lone sign", "+", std::nullopt},
      {"sign then blank", "- 3", std::nullopt},
      {"lowest count", "-2147483648", INT_MIN},
      {"one below it", "-2147483649", std::nullopt},
      {"one above the highest", "2147483648", std::nullopt},
      {"no trailing newline", "2", 2},
      {"5,000 leading zeros", std::string(5000, '0') + "3", 3},
  };
  for (const auto& c : cases) {
    TempDir dir;
    make_pairs(dir.path(), 4);
    write_file(dir / ".info", kOldManifest);
    const Tree before = read_tree(dir.path());
    const RunResult result = run_pairconv(
        dir.path(), {}, {.standard_input = c.input, .close_standard_input = c.close_input});
    if (!c.count) {
      EXPECT_EQ(result.status, 2) << c.name;
      EXPECT_EQ(line_count(result.err), 1u) << c.name << ": " << result.err;
      EXPECT_EQ(read_tree(dir.path()), before) << c.name;
    } else {
      EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
      EXPECT_EQ(read_file(dir / ".info"), expected_manifest(*c.count)) << c.name;
      expect_consistent(dir.path(), 4, *c.count);
    }
  }
}

TEST(HostileInput, HighestCountIsAcceptedAndThePassStarts) {
  SKIP_ON_WINDOWS("stops the run with a signal");
  TempDir dir;
  make_pairs(dir.path(), 2);
  const RunningProgram program =
      start_pairconv(dir.path(), {"-v"}, {.standard_input = "2147483647", .listing_to_pipe = true});
  // The pass over every pair number would take hours; the first pairs listed
  // as moved show the count was taken (the failure of pair 3 flushes them).
  const std::string moved =
      "'1.in' -> '.1.in'\n'1.ans' -> '.1.out'\n'2.in' -> '.2.in'\n'2.ans' -> '.2.out'\n";
  EXPECT_EQ(read_listing(program, moved.size()), moved);
  ::kill(program.pid, SIGKILL);
  const RunResult result = wait_for(program);
  EXPECT_EQ(result.status, 128 + SIGKILL);
  EXPECT_TRUE(fs::exists(dir / ".1.in"));
  EXPECT_TRUE(fs::exists(dir / ".2.out"));
}

// Started with a count, pairconv stops itself (through the test shim) just
// before its `rename`th rename, with that many minus one made.
RunningProgram start_held_at_rename(const fs::path& dir, const std::vector<std::string>& arguments,
                                    int rename) {
  const RunningProgram program = start_pairconv(
      dir, arguments,
      {.environment = with_test_shim({"PAIRCONV_SHIM_STOP_AT_RENAME=" + std::to_string(rename)})});
  wait_until_stopped(program);
  return program;
}

// Each kill lands just before one of the run's renames, every one in turn.
TEST(Interruption, KilledAtAnyPointLosesNothing) {
  SKIP_ON_WINDOWS("loads a shim with LD_PRELOAD");
  constexpr int kPairs = 3;
  const std::string count = std::to_string(kPairs);
  const Tree finished = converted_tree(kPairs);
  for (int rename = 1; rename <= 2 * kPairs; ++rename) {
    TempDir dir;
    make_pairs(dir.path(), kPairs);
    write_file(dir / ".info", kOldManifest);
    const Tree original = read_tree(dir.path());
    const RunningProgram program = start_held_at_rename(dir.path(), {"-c", count}, rename);
    ::kill(program.pid, SIGKILL);
    EXPECT_EQ(wait_for(program).status, 128 + SIGKILL);
    const std::string at = "killed before rename " + std::to_string(rename);
    const Consistency after_kill = expect_consistent(dir.path(), kPairs, kPairs);
    EXPECT_EQ(after_kill.moved, rename - 1) << at;
    ASSERT_EQ(after_kill.temporary_files, 0u) << at;

    // The way out, either way: finished as if never stopped, or rolled back
    // to the data as it was (the old manifest, recording fewer pairs than
    // the undo covered, goes with it).
    EXPECT_EQ(tree_after(dir.path(), {"--resume", "--count=auto"}, at), finished) << at;
    Tree rolled_back_expected = original;
    rolled_back_expected.erase(".info");
    EXPECT_EQ(tree_after(dir.path(), {"--undo", "--resume", "--count=auto"}, at),
              rolled_back_expected)
        << at;

    // Running again finishes the job and reports exactly the files already moved.
    const RunResult again = run_pairconv(dir.path(), {"-c", count});
    EXPECT_EQ(again.status, after_kill.moved > 0 ? 1 : 0) << at;
    EXPECT_EQ(line_count(again.err), static_cast<std::size_t>(after_kill.moved)) << at;
    EXPECT_EQ(read_tree(dir.path()), finished) << at;
  }
}

// Each case holds the run just before a rename, at the first, at the end of
// a pair and inside the last pair, and interrupts it there: that rename is
// made, and no other.
TEST(Interruption, SigintStopsAfterTheRenameInProgressAndNamesTheWayOut) {
  SKIP_ON_WINDOWS("loads a shim with LD_PRELOAD");
  constexpr int kPairs = 3;
  const Tree finished = converted_tree(kPairs);
  for (const int rename : {1, 4, 5}) {
    TempDir parent;
    const fs::path data = parent / "my data";
    fs::create_directory(data);
    make_pairs(data, kPairs);
    const Tree original = read_tree(data);
    const RunningProgram program = start_held_at_rename(
        parent.path(), {"-C", "my data", "-c", std::to_string(kPairs)}, rename);
    ::kill(program.pid, SIGINT);
    ::kill(program.pid, SIGCONT);
    const RunResult result = wait_for(program);
    const std::string at = "at rename " + std::to_string(rename);
    ASSERT_EQ(result.status, 128 + SIGINT) << at << ": " << result.err;
    EXPECT_EQ(result.err, "pairconv: interrupted after " + std::to_string(rename) +
                              " of 6 renames; to finish: pairconv -C 'my data' --resume "
                              "--count=3; to roll back: pairconv -C 'my data' --undo --resume "
                              "--count=3\n")
        << at;
    EXPECT_FALSE(fs::exists(data / ".info")) << at;
    EXPECT_EQ(expect_consistent(data, kPairs, kPairs).moved, rename) << at;

    // The commands it names, run as printed, do what it says.
    TempDir copy;
    fs::copy(parent.path(), copy.path(), fs::copy_options::recursive);
    const RunResult finish =
        run_printed_command(parent.path(), printed_command(result.err, "to finish: "));
    EXPECT_EQ(finish.status, 0) << at << ": " << finish.err;
    EXPECT_EQ(read_tree(data), finished) << at;
    const RunResult roll_back =
        run_printed_command(copy.path(), printed_command(result.err, "to roll back: "));
    EXPECT_EQ(roll_back.status, 0) << at << ": " << roll_back.err;
    EXPECT_EQ(read_tree(copy / "my data"), original) << at;
  }
}

// Ctrl-C reaches the whole foreground group: the shell running a script
// stops with pairconv instead of going on with its next command.
TEST(Interruption, TheScriptThatStartedPairconvStopsWithIt) {
  SKIP_ON_WINDOWS("sends POSIX signals");
  TempDir dir;
  make_pairs(dir.path(), 1000);
  const std::string script = "'" + pairconv_command().front() + "' -v -c 1000; echo next";
  const RunningProgram shell = start_command(dir.path(), {"bash", "-c", script},
                                             {.listing_to_pipe = true, .own_process_group = true});
  ASSERT_FALSE(read_listing(shell).empty());
  ::kill(-shell.pid, SIGINT);
  const RunResult result = wait_for(shell);
  EXPECT_EQ(result.status, 128 + SIGINT);
  EXPECT_THAT(result.out, Not(HasSubstr("next")));
  EXPECT_THAT(result.err, StartsWith("pairconv: interrupted after "));
}

TEST(Interruption, BeforeTheFirstRenameNothingIsChanged) {
  SKIP_ON_WINDOWS("sends POSIX signals");
  TempDir dir;
  make_pairs(dir.path(), 3);
  const Tree original = read_tree(dir.path());
  // Stopped (by the test shim) as it starts to read its count, on a pipe
  // that stays open and empty: the signal comes while it waits for the count.
  const RunningProgram program =
      start_pairconv(dir.path(), {},
                     {.environment = with_test_shim({"PAIRCONV_SHIM_STOP_AT=count"}),
                      .keep_standard_input_open = true});
  wait_until_stopped(program);
  ::kill(program.pid, SIGINT);
  ::kill(program.pid, SIGCONT);
  const RunResult result = wait_for(program);
  EXPECT_EQ(result.status, 128 + SIGINT);
  EXPECT_EQ(result.err, "pairconv: interrupted before any rename; nothing was changed\n");
  EXPECT_EQ(read_tree(dir.path()), original);
}

// The roll-back of an undo stopped half-way gives back the tree it had,
// .info byte for byte, whether the undo covered fewer pairs than .info
// records or more, and converts no pair that was not converted before. Each
// undo is interrupted at its third rename, inside pair 2.
TEST(Interruption, RollingBackAPartialUndoGivesBackTheManifestItHad) {
  SKIP_ON_WINDOWS("loads a shim with LD_PRELOAD");
  constexpr int kPairs = 5;
  const struct {
    int converted;  // pairs converted before the undo
    int recorded;   // what .info records
    int undone;     // the count of the undo
  } cases[] = {{5, 5, 4}, {5, 1, 5}, {2, 2, 5}};
  for (const auto& [converted_pairs, recorded, undone] : cases) {
    TempDir dir;
    make_pairs(dir.path(), kPairs);
    ASSERT_EQ(run_pairconv(dir.path(), {"-c", std::to_string(converted_pairs)}).status, 0);
    write_file(dir / ".info", expected_manifest(recorded));
    const Tree converted = read_tree(dir.path());
    const RunningProgram program =
        start_held_at_rename(dir.path(), {"-u", "-c", std::to_string(undone)}, 3);
    ::kill(program.pid, SIGINT);
    ::kill(program.pid, SIGCONT);
    const RunResult result = wait_for(program);
    const std::string at = std::to_string(converted_pairs) + " converted, .info " +
                           std::to_string(recorded) + ", undo of " + std::to_string(undone);
    ASSERT_EQ(result.status, 128 + SIGINT) << at << ": " << result.err;
    const RunResult rolled_back =
        run_printed_command(dir.path(), printed_command(result.err, "to roll back: "));
    EXPECT_EQ(rolled_back.status, 0) << at << ": " << rolled_back.err;
    EXPECT_EQ(read_tree(dir.path()), converted) << at;
  }
}

TEST(ManifestFailure, EveryTemporaryNameTakenIsNamedAsSuch) {
  SKIP_ON_WINDOWS("loads a shim with LD_PRELOAD");
  TempDir dir;
  make_pairs(dir.path(), 2);
  const RunningProgram program = start_held_at_rename(dir.path(), {"-c", "2"}, 1);
  // Another user of a shared directory can take every name the temporary
  // file may have.
  for (int attempt = 0; attempt <= 100; ++attempt) {
    write_file(dir / (".info.tmp." + std::to_string(program.pid) + "." + std::to_string(attempt)),
               "");
  }
  ::kill(program.pid, SIGCONT);
  const RunResult result = wait_for(program);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "pairconv: cannot create a temporary file beside '.info': File exists\n");
  EXPECT_FALSE(fs::exists(dir / ".info"));
}

// The run stops itself (through the test shim) just before each step of
// writing the temporary manifest and is killed there: .info is the old one,
// whole, and what is left beside it is only the temporary file.
TEST(Interruption, KilledDuringTheManifestWriteNeverLeavesItTruncated) {
  SKIP_ON_WINDOWS("loads a shim with LD_PRELOAD");
  for (const std::string step : {"write", "close", "rename"}) {
    TempDir dir;
    make_pairs(dir.path(), 2);
    write_file(dir / ".info", kOldManifest);
    const RunningProgram program =
        start_pairconv(dir.path(), {"-c", "2"},
                       {.environment = with_test_shim({"PAIRCONV_SHIM_STOP_AT=" + step})});
    wait_until_stopped(program);
    Tree tree = read_tree(dir.path());
    EXPECT_EQ(take_temporary_manifests(tree), 1u) << "stopped before " << step;
    EXPECT_EQ(tree[".info"], kOldManifest) << "stopped before " << step;
    ::kill(program.pid, SIGKILL);
    EXPECT_EQ(wait_for(program).status, 128 + SIGKILL);
    expect_consistent(dir.path(), 2, 2);
    EXPECT_EQ(read_file(dir / ".info"), kOldManifest) << "killed before " << step;
  }
}

// The run makes its changes durable once, after the last of them: stopped
// there, it has renamed everything and put the new manifest in place.
TEST(Interruption, TheOneSyncComesAfterEveryChange) {
  SKIP_ON_WINDOWS("loads a shim with LD_PRELOAD");
  TempDir dir;
  make_pairs(dir.path(), 2);
  const RunningProgram program = start_pairconv(
      dir.path(), {"-c", "2"}, {.environment = with_test_shim({"PAIRCONV_SHIM_STOP_AT=syncfs"})});
  wait_until_stopped(program);
  EXPECT_EQ(read_tree(dir.path()), converted_tree(2));
  ::kill(program.pid, SIGCONT);
  EXPECT_EQ(wait_for(program).status, 0);
}

}  // namespace
}  // namespace pairconv::testing
