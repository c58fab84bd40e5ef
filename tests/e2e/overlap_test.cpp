// Two runs in one directory: a second run of any kind is refused while the
// first works, a dry run never stands in a real run's way, and where nothing
// can lock, overlapping runs that rename by link and unlink still lose no
// file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program_harness.h"

namespace pairconv::testing {
namespace {

namespace fs = std::filesystem;

TEST(Overlap, ASecondRunOfAnyKindIsRefusedAndChangesNothing) {
  // A listing far beyond what a one-page pipe and the output buffer hold.
  constexpr int kPairs = 1000;
  const std::string count = std::to_string(kPairs);
  TempDir parent;
  const fs::path data = parent / "data";
  fs::create_directory(data);
  make_pairs(data, kPairs);
  const RunningProgram first =
      start_pairconv(parent.path(), {"-v", "-C", "data", "-c", count}, {.listing_to_pipe = true});
  // The first run is in its pass now, holding the directory, and cannot end
  // until its listing is drained: it is still working through every second
  // run below (its renames go on until the pipe is full).
  ASSERT_FALSE(read_listing(first).empty());
  // Windows cannot tell which process holds the directory.
  const std::string holder =
      target_is_windows() ? "" : " (process " + std::to_string(first.pid) + ")";

  const struct {
    fs::path where;
    std::vector<std::string> arguments;
    std::string directory;  // as the refusal names it
  } second_runs[] = {
      {data, {"-v"}, "."},
      {data, {"-v", "-c", count}, "."},
      {data, {"-v", "--count=auto"}, "."},
      {data, {"-v", "--resume", "--count=auto"}, "."},
      {data, {"-v", "-u"}, "."},
      {data, {"-v", "-u", "--resume", "-c", count}, "."},
      {parent.path(), {"-v", "-C", "./data/", "-c", count}, "./data/"},
      // A dry run takes no claim, but says that the directory is busy, as
      // the real run would, and lists nothing.
      {data, {"-n", "-c", count}, "."},
      {parent.path(), {"-n", "-C", "data", "--count=auto"}, "data"},
  };
  for (const auto& second : second_runs) {
    const RunResult result =
        run_pairconv(second.where, second.arguments, {.standard_input = count});
    const std::string context = ::testing::PrintToString(second.arguments);
    EXPECT_EQ(result.status, 2) << context;
    EXPECT_EQ(result.err, "pairconv: another pairconv is working in '" + second.directory + "'" +
                              holder + "; nothing was changed\n")
        << context;
    EXPECT_EQ(result.out, "") << context << ": it renamed something";
  }
  // Had any second run moved a file, the first would have failed to, or the
  // tree would differ from a whole conversion's.
  const RunResult first_result = wait_for(first);
  EXPECT_EQ(first_result.status, 0) << first_result.err;
  EXPECT_EQ(read_tree(data), converted_tree(kPairs));
  // The claim went with the run.
  EXPECT_EQ(run_pairconv(data, {"-u"}).status, 0);
}

// A dry run only looks at another run's claim, and takes none.
TEST(Overlap, ADryRunNeverStandsInARealRunsWay) {
  // A listing far beyond what a one-page pipe and the output buffer hold.
  constexpr int kPairs = 1000;
  const std::string count = std::to_string(kPairs);
  TempDir dir;
  make_pairs(dir.path(), kPairs);
  const RunningProgram preview =
      start_pairconv(dir.path(), {"-n", "-c", count}, {.listing_to_pipe = true});
  // Listing now, past the point where a real run claims the directory.
  ASSERT_FALSE(read_listing(preview).empty());
  const RunResult real = run_pairconv(dir.path(), {"-c", count});
  EXPECT_EQ(real.status, 0);
  EXPECT_EQ(real.err, "");
  wait_for(preview);
}

TEST(Overlap, WithoutALockRunsRenamingByLinkLoseNoFile) {
  SKIP_ON_WINDOWS("loads a shim with LD_PRELOAD");
  constexpr int kPairs = 2000;
  const std::string count = std::to_string(kPairs);
  const RunOptions shimmed{.environment =
                               with_test_shim({"PAIRCONV_SHIM_REFUSE=atomic-rename,lock"})};

  // One run alone: the fallback converts, and -v says the directory is unlocked.
  TempDir alone;
  make_pairs(alone.path(), 2);
  const RunResult single = run_pairconv(alone.path(), {"-v", "-c", "2"}, shimmed);
  EXPECT_EQ(single.status, 0);
  EXPECT_EQ(single.err,
            "pairconv: cannot lock '.' against other runs (No locks available); going on without "
            "the lock\n");
  EXPECT_EQ(read_tree(alone.path()), converted_tree(2));

  // Runs at once, resumed ones among them, remove names the others are
  // between the link and the unlink of: no file may end under neither name.
  // Each run stops itself (the shim) just before its first rename; once all
  // three are stopped there, each in its pass, they go on together.
  TempDir dir;
  make_pairs(dir.path(), kPairs);
  const std::vector<std::vector<std::string>> runs = {
      {"--resume", "-c", count}, {"--resume", "-c", count}, {"-c", count}};
  RunOptions held = shimmed;
  held.environment.push_back("PAIRCONV_SHIM_STOP_AT_RENAME=1");
  std::vector<RunningProgram> started;
  for (const auto& arguments : runs) {
    started.push_back(start_pairconv(dir.path(), arguments, held));
  }
  for (const RunningProgram& program : started) {
    wait_until_stopped(program);
  }
  for (const RunningProgram& program : started) {
    ::kill(program.pid, SIGCONT);
  }
  for (const RunningProgram& program : started) {
    wait_for(program);
  }
  const RunResult finish = run_pairconv(dir.path(), {"--resume", "-c", count}, shimmed);
  EXPECT_EQ(finish.status, 0) << finish.err.substr(0, 500);
  EXPECT_EQ(read_tree(dir.path()), converted_tree(kPairs));
}

}  // namespace
}  // namespace pairconv::testing
