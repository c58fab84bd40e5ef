// Every cmd example of the Windows guide (docs/windows.md) runs as written,
// typed into Wine's cmd with pairconv.exe on its PATH, in a contest folder
// whose problems the comment before the example sets up and then expects:
//   <!-- cmd example: p1 data -> converted, p2 data -> data -->
// where a problem is "data" (1.in, 1.ans, 2.in, 2.ans), "converted" (their
// converted names and .info) or "interrupted" (pair 1 converted, pair 2 not,
// no .info, as Ctrl-C leaves it).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program_harness.h"

namespace pairconv::testing {
namespace {

namespace fs = std::filesystem;

struct Problem {
  std::string name;
  std::string before;
  std::string after;
};

struct Example {
  int line = 0;
  std::vector<Problem> problems;
  std::vector<std::string> commands;
};

const fs::path kGuide =
    fs::path(__FILE__).parent_path().parent_path().parent_path() / "docs" / "windows.md";

std::vector<Example> cmd_examples() {
  std::ifstream guide(kGuide);
  const std::regex comment(R"(<!-- cmd example: (.*) -->)");
  const std::regex problem(R"(\s*(\S+) (\S+) -> (\S+)\s*)");
  std::vector<Example> examples;
  std::string text;
  for (int number = 1; std::getline(guide, text); ++number) {
    std::smatch match;
    if (std::regex_match(text, match, comment)) {
      Example example{.line = number, .problems = {}, .commands = {}};
      std::stringstream parts(match[1].str());
      for (std::string part; std::getline(parts, part, ',');) {
        std::smatch fields;
        if (std::regex_match(part, fields, problem)) {
          example.problems.push_back({fields[1], fields[2], fields[3]});
        } else {
          ADD_FAILURE() << kGuide << ":" << number << ": not PROBLEM STATE -> STATE: " << part;
        }
      }
      examples.push_back(example);
    } else if (!examples.empty() && examples.back().commands.empty() && text == "```bat") {
      for (++number; std::getline(guide, text) && text != "```"; ++number) {
        examples.back().commands.push_back(text);
      }
    }
  }
  return examples;
}

Tree problem_in(const std::string& state) {
  Tree tree;
  if (state == "data" || state == "interrupted") {
    for (const std::string name : {"1.in", "1.ans", "2.in", "2.ans"}) {
      tree[name] = data_contents(name);
    }
  }
  if (state == "converted") {
    tree = converted_tree(2);
  }
  if (state == "interrupted") {
    tree.erase("1.in");
    tree.erase("1.ans");
    tree[".1.in"] = data_contents("1.in");
    tree[".1.out"] = data_contents("1.ans");
  }
  EXPECT_FALSE(tree.empty()) << "no state " << state;
  return tree;
}

TEST(WindowsGuide, EveryCmdExampleDoesWhatItSays) {
  if (!target_is_windows()) {
    GTEST_SKIP() << "Windows only (runs the guide's examples in cmd): not run natively";
  }
  const std::vector<Example> examples = cmd_examples();
  // One for each task at least: one folder, many, after Ctrl-C, undo.
  EXPECT_GE(examples.size(), 4U) << "too few examples found in " << kGuide;
  for (const Example& example : examples) {
    SCOPED_TRACE(kGuide.string() + ":" + std::to_string(example.line));
    ASSERT_FALSE(example.commands.empty()) << "no ```bat block after the comment";
    TempDir contest;
    for (const Problem& problem : example.problems) {
      fs::create_directory(contest / problem.name);
      for (const auto& [name, contents] : problem_in(problem.before)) {
        write_file(contest / problem.name / name, contents);
      }
    }
    const RunResult cmd = type_into_cmd(contest.path(), example.commands);
    for (const Problem& problem : example.problems) {
      EXPECT_EQ(read_tree(contest / problem.name), problem_in(problem.after))
          << problem.name << " after:\n"
          << cmd.out << cmd.err;
    }
  }
}

}  // namespace
}  // namespace pairconv::testing
