// The commands an interrupted run prints on Windows, pasted into cmd as
// printed, convert the intended directory and nothing else, whatever its
// name (cmd expands %NAME% even inside double quotes).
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

TEST(WindowsRecovery, PrintedCommandsPastedIntoCmdConvertTheIntendedDirectory) {
  if (!target_is_windows()) {
    GTEST_SKIP() << "Windows only (runs the printed commands in cmd): not run natively";
  }
  constexpr int kPairs = 300;
  const std::string count = std::to_string(kPairs);
  const Tree converted = converted_tree(kPairs);

  // Each name holds a trap for cmd or PowerShell. The parent holds a set of
  // its own, which a command that expanded %CD% would convert.
  for (const std::string name :
       {"my tests", "a&b^c", "it's (1)", "caf\xC3\xA9", "100%", "%CD%", "wow!", "$(x)", "a`b"}) {
    TempDir parent;
    make_pairs(parent.path(), 2);
    const Tree bystanders = read_tree(parent.path());
    const fs::path data = parent / name;
    fs::create_directory(data);
    make_pairs(data, kPairs);
    // A trailing backslash must not turn the closing quote into a quote mark.
    std::vector<std::string> arguments = {name};
    if (name == "my tests" || name == "%CD%") {
      arguments.push_back(name + "\\");
    }
    for (const std::string& argument : arguments) {
      const RunningProgram program = start_pairconv(
          parent.path(), {"-v", "-C", argument, "-c", count}, {.listing_to_pipe = true});
      ASSERT_FALSE(read_listing(program).empty());
      ::kill(program.pid, SIGINT);
      const RunResult stopped = wait_for(program);
      ASSERT_THAT(stopped.err, ::testing::StartsWith("pairconv: interrupted after ")) << argument;
      // A name no quoting keeps gets commands to run inside it.
      const bool inside = stopped.err.find("so run these in that directory") != std::string::npos;
      const RunResult finish = type_into_cmd(inside ? data : parent.path(),
                                             {printed_command(stopped.err, "to finish: ")});
      EXPECT_EQ(read_tree(data), converted) << argument << ": " << stopped.err << finish.out;
      EXPECT_EQ(read_tree(parent.path()).count("1.in"), 1u) << argument;
      ASSERT_EQ(run_pairconv(data, {"-u"}).status, 0) << argument;
    }
    Tree around = read_tree(parent.path());
    std::erase_if(around, [&](const auto& entry) { return entry.first.starts_with(name + "/"); });
    around.erase(name);
    EXPECT_EQ(around, bystanders) << name << ": something else was converted";
  }
}

}  // namespace
}  // namespace pairconv::testing
