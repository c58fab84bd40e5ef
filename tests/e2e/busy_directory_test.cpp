// A dry run in a directory another pairconv is working in says so, as the
// real run would, and a dry run never stands in a real run's way: it only
// looks at the other run's claim, and takes none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_harness.h"

namespace pairconv::testing {
namespace {

namespace fs = std::filesystem;

// A listing far beyond what a one-page pipe and the output buffer hold.
constexpr int kPairs = 1000;

TEST(BusyDirectory, ADryRunThereIsRefusedAsTheRealRunWouldBeAndListsNothing) {
  const std::string count = std::to_string(kPairs);
  TempDir parent;
  const fs::path data = parent / "data";
  fs::create_directory(data);
  make_pairs(data, kPairs);
  const RunningProgram first = start_pairconv(data, {"-v", "-c", count}, {.listing_to_pipe = true});
  // In its pass now, holding the directory until its listing is drained.
  ASSERT_FALSE(read_listing(first).empty());
  // Windows cannot tell which process holds the directory.
  const std::string holder =
      target_is_windows() ? "" : " (process " + std::to_string(first.pid) + ")";

  const struct {
    fs::path where;
    std::vector<std::string> arguments;
    std::string directory;  // as the refusal names it
  } previews[] = {
      {data, {"-n", "-c", count}, "."},
      {parent.path(), {"-n", "-C", "data", "--count=auto"}, "data"},
  };
  for (const auto& preview : previews) {
    const RunResult result = run_pairconv(preview.where, preview.arguments);
    const std::string context = ::testing::PrintToString(preview.arguments);
    EXPECT_EQ(result.status, 2) << context;
    EXPECT_EQ(result.err, "pairconv: another pairconv is working in '" + preview.directory + "'" +
                              holder + "; nothing was changed\n")
        << context;
    EXPECT_EQ(result.out, "") << context;
  }
  const RunResult first_result = wait_for(first);
  EXPECT_EQ(first_result.status, 0) << first_result.err;
}

TEST(BusyDirectory, ADryRunNeverStandsInARealRunsWay) {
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

}  // namespace
}  // namespace pairconv::testing
