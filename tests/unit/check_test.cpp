// --check, in-process on disks in memory: what makes a directory a complete
// converted set, each way one is not, the account over several, and that
// it changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "named_sets.h"

namespace pairconv {
namespace {

using testing::changed;
using testing::converted_named_tree;
using testing::FakeArchive;
using testing::FakeDisk;
using ::testing::HasSubstr;
using testing::run_on;
using testing::Tree;
using Outcome = testing::CapturedRun;

// --check: a complete converted set passes silently (named with -v); each
// kind of incompleteness is named, grouped by reason over several
// directories; nothing is claimed, changed or made.
TEST(Check, TellsACompleteSetFromEachKindOfIncompleteOne) {
  const auto converted = [](int count) { return converted_named_tree("%02d.in,%02d.ans", count); };
  const auto with = [](Tree tree, const std::string& name, const std::string& contents) {
    tree[name] = contents;
    return tree;
  };
  const auto without = [](Tree tree, const std::string& name) {
    tree.erase(name);
    return tree;
  };
  const struct {
    const char* name;
    Tree files;
    std::string err;  // empty for a complete set
    std::string reason;
  } cases[] = {
      {"complete", converted(3), "", ""},
      {"empty and complete", converted(0), "", ""},
      {"no manifest", without(converted(2), ".info"),
       "pairconv: 'd/.info' is missing, so 'd' is not a converted set\n", "no .info"},
      {"torn manifest", with(converted(2), ".info", ""),
       "pairconv: 'd/.info' holds nothing (empty or zeros), as a crash leaves a manifest that "
       "never reached the disk\n",
       ".info is torn (empty)"},
      {"zeros for a manifest", with(converted(2), ".info", std::string(8, '\0')),
       "pairconv: 'd/.info' holds nothing (empty or zeros), as a crash leaves a manifest that "
       "never reached the disk\n",
       ".info is torn (empty)"},
      {"not a manifest", with(converted(2), ".info", "2\n"),
       "pairconv: 'd/.info' is not a manifest (expected the count and 1000 on two lines)\n",
       ".info is not a manifest"},
      {"a pair missing", without(without(converted(4), ".2.out"), ".3.in"),
       "pairconv: 'd/.2.out' is missing: 2 files of the 4 pairs 'd/.info' records are not here\n",
       "converted files missing"},
      {"a data name left", with(converted(2), "03.in", ""),
       "pairconv: 'd/03.in' is not converted (1 file under a data name left)\n",
       "files under a data name left"},
      {"beyond the count", with(with(converted(2), ".3.in", ""), ".4.out", ""),
       "pairconv: 'd/.3.in' lies beyond the 2 pairs 'd/.info' records (2 files past them)\n",
       "converted files beyond the count in .info"},
  };
  FakeArchive archive;
  std::vector<std::string> arguments = {"--check", "--from=%02d.in,%02d.ans"};
  std::vector<std::pair<std::string, std::string>> groups;  // reason, names
  int incomplete = 0;
  for (const auto& c : cases) {
    FakeDisk& disk = archive.add(c.name, {});
    disk.add(c.files);
    // Another run holding the directory does not keep a check out.
    disk.claim.outcome = DirectoryClaim::Outcome::kHeldElsewhere;
    arguments.emplace_back(c.name);

    FakeDisk alone;
    alone.add(c.files);
    const Outcome outcome = run_on(alone, {"--check", "--from=%02d.in,%02d.ans", "-C", "d"});
    EXPECT_EQ(outcome.status, c.err.empty() ? 0 : 1) << c.name;
    EXPECT_EQ(outcome.err, c.err) << c.name;
    EXPECT_EQ(outcome.out, "") << c.name;
    EXPECT_FALSE(changed(alone)) << c.name;
    if (!c.err.empty()) {
      ++incomplete;
      const auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const auto& entry) { return entry.first == c.reason; });
      if (group == groups.end()) {
        groups.emplace_back(c.reason, "'" + std::string(c.name) + "'");
      } else {
        group->second += ", '" + std::string(c.name) + "'";
      }
    }
  }
  std::string account;
  for (const auto& [reason, names] : groups) {
    account += "pairconv:   " + reason + ": " + names + "\n";
  }
  const Outcome all = run_on(archive, arguments);
  EXPECT_EQ(all.status, 1);
  EXPECT_THAT(all.err, ::testing::EndsWith(std::to_string(incomplete) +
                                           " of 9 directories named "
                                           "are not complete converted sets:\n" +
                                           account));
  for (const auto& [name, disk] : archive.directories) {
    EXPECT_FALSE(changed(*disk)) << name;
  }
  FakeDisk complete;
  complete.add(converted(2));
  const Outcome verbose = run_on(complete, {"--check", "-v", "--from=%02d.in,%02d.ans"});
  EXPECT_EQ(verbose.status, 0);
  EXPECT_EQ(verbose.out, "'.': a complete converted set of 2 pairs\n");
  // The naming given is the one whose names count as left unconverted.
  FakeDisk plain;
  plain.add(with(converted(2), "03.in", ""));
  EXPECT_EQ(run_on(plain, {"--check"}).status, 0);
}

TEST(Check, IsRefusedWithWhatWouldChangeOrCountOtherwise) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--check", "--undo"},
                                                    {"--check", "--resume"},
                                                    {"--check", "-c", "3"},
                                                    {"--check", "--count=auto"}}) {
    const ParsedArguments parsed = parse_arguments(arguments);
    EXPECT_THAT(parsed.error, HasSubstr("--check reads each directory's count from its .info"))
        << ::testing::PrintToString(arguments);
    EXPECT_TRUE(parsed.suggest_help);
  }
  EXPECT_EQ(parse_arguments({"--check", "--files0-from=-"}).error, "");
  EXPECT_THAT(parse_arguments({"--from=../%d.in,%d.ans"}).error,
              HasSubstr("invalid pattern '../%d.in' in --from: a name holds no '/'"));
  EXPECT_TRUE(parse_arguments({"--from=../%d.in,%d.ans"}).suggest_help);
}

}  // namespace
}  // namespace pairconv
