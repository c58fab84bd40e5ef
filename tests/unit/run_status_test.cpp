#include "run_status.h"

#include <gtest/gtest.h>

namespace pairconv {
namespace {

// The status rule, for one directory and for many.
TEST(FinishedStatus, OneRuleForOneDirectoryAndForMany) {
  const struct {
    const char* name;
    FinishedRun run;
    int status;
  } cases[] = {
      {"stopped by SIGINT", {.unclean = 1, .any_started = true, .stop_signal = 2}, 130},
      {"one directory stopped by SIGTERM", {.one_directory = true, .stop_signal = 15}, 143},
      {"one directory, clean", {.one_directory = true}, 0},
      {"one directory, its status stands", {.one_directory = true, .own_status = 2}, 2},
      {"one directory, renames failed", {.one_directory = true, .own_status = 1}, 1},
      {"one directory, clean but not durable", {.one_directory = true, .durable = false}, 1},
      {"one directory, clean but output lost", {.one_directory = true, .output_done = false}, 1},
      {"many, all clean", {}, 0},
      {"many, all clean, sync failed", {.any_started = true, .durable = false}, 1},
      {"many, all clean, list not written", {.any_started = true, .lists_written = false}, 1},
      {"many, some unclean", {.unclean = 1, .any_started = true}, 1},
      {"many, none changed", {.unclean = 3}, 2},
      {"many, none changed, not durable", {.unclean = 3, .durable = false}, 1},
      {"a check, all complete", {.check = true}, 0},
      {"a check, some not complete", {.unclean = 2, .check = true}, 1},
      {"a check of one directory not there",
       {.one_directory = true, .own_status = 2, .check = true},
       1},
      {"a check of one complete directory", {.one_directory = true, .check = true}, 0},
      {"a check, output lost", {.output_done = false, .check = true}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(finished_status(c.run), c.status) << c.name;
  }
}

}  // namespace
}  // namespace pairconv
