// Whole runs in-process with other data names (--from), and the hints a run
// gives when the names in use are not the set's, on disks in memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "named_sets.h"
#include "source_naming.h"

namespace pairconv {
namespace {

using testing::changed;
using testing::converted_named_tree;
using testing::FakeArchive;
using testing::FakeDisk;
using ::testing::HasSubstr;
using testing::named_tree;
using testing::run_on;
using testing::StopOnFlag;
using testing::Tree;
using Outcome = testing::CapturedRun;

constexpr const char* kNamings[] = {"%02d.in,%02d.ans", "%d.in,%d.out", "tree%d.in,tree%d.ans",
                                    "%03d.in,%03d.out"};

// Each naming converts, counted or given, and its undo brings back every
// name and byte; a dry run lists the same renames and changes nothing.
TEST(NamingRun, EachNamingConvertsAndUndoesToTheByte) {
  for (const std::string naming : kNamings) {
    const std::string from = "--from=" + naming;
    for (const std::vector<std::string>& count :
         {std::vector<std::string>{"--count=auto"}, std::vector<std::string>{"-c", "12"},
          std::vector<std::string>{}}) {
      FakeDisk dry;
      dry.add(named_tree(naming, 12));
      dry.changes_nothing = true;
      std::vector<std::string> arguments = {from, "-n"};
      arguments.insert(arguments.end(), count.begin(), count.end());
      const Outcome planned = run_on(dry, arguments, "12\n");
      EXPECT_EQ(planned.status, 0) << naming << planned.err;
      EXPECT_EQ(dry.tree(), named_tree(naming, 12));

      FakeDisk disk;
      disk.add(named_tree(naming, 12));
      arguments[1] = "-v";
      const Outcome done = run_on(disk, arguments, "12\n");
      EXPECT_EQ(done.status, 0) << naming << done.err;
      EXPECT_EQ(done.err, "");
      EXPECT_EQ(disk.tree(), converted_named_tree(naming, 12)) << naming;
      EXPECT_EQ(planned.out, testing::as_foreseen(done.out)) << naming;
      std::string error;
      const SourceNaming parsed = *parse_source_naming(naming, kPosixConventions, error);
      EXPECT_THAT(done.out, HasSubstr("'" + parsed.input.name(12) + "' -> '.12.in'\n"));

      const Outcome undone = run_on(disk, {from, "--undo"});
      EXPECT_EQ(undone.status, 0) << naming << undone.err;
      EXPECT_EQ(disk.tree(), named_tree(naming, 12)) << naming;
    }
  }
}

// A zero-padded number grows past its width: %02d.in reads 99.in, then
// 100.in; and a spelling of another width is no name of the set.
TEST(NamingRun, AZeroPaddedNumberGrowsPastItsWidth) {
  FakeDisk disk;
  disk.add(named_tree("%02d.in,%02d.ans", 101));
  const Outcome done = run_on(disk, {"--from=%02d.in,%02d.ans", "--count=auto"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(disk.tree(), converted_named_tree("%02d.in,%02d.ans", 101));

  FakeDisk other_width;
  other_width.add(named_tree("%02d.in,%02d.ans", 2));
  other_width.add("003.in", "");
  other_width.add("003.ans", "");
  other_width.add("4.in", "");
  other_width.add("4.ans", "");
  const Outcome counted = run_on(other_width, {"--from=%02d.in,%02d.ans", "-c", "4"});
  EXPECT_EQ(counted.status, 1);
  EXPECT_THAT(counted.err, HasSubstr("cannot rename '03.in' to '.3.in'"));
  EXPECT_EQ(other_width.tree().count("003.in"), 1U);
  EXPECT_EQ(other_width.tree().count("4.in"), 1U);
}

// A count far beyond the pairs present is passed over by the names of
// the naming: the pair that lies beyond the gap is found, and converted.
TEST(NamingRun, AGapIsPassedOverInTheNamingGiven) {
  FakeDisk disk;
  disk.add(named_tree("%03d.in,%03d.ans", 3));
  disk.add("050.in", "050.in\n");
  disk.add("050.ans", "050.ans\n");
  const Outcome done = run_on(disk, {"--from=%03d.in,%03d.ans", "-c", "60"});
  EXPECT_EQ(done.status, 1);
  EXPECT_THAT(done.err, HasSubstr("pairconv: pairs 14 to 49 are not here (72 renames not done)\n"));
  EXPECT_EQ(disk.tree().at(".50.in"), "050.in\n");
  EXPECT_EQ(disk.tree().at(".3.out"), "003.ans\n");
}

// Where the filesystem ignores letter case, a name spelled otherwise
// counts, and is converted, as the file of its exact name.
TEST(NamingRun, OtherLetterCaseCountsWhereTheFilesystemIgnoresIt) {
  FakeDisk disk;
  disk.ignores_case = true;
  disk.add("TREE1.IN", "a");
  disk.add("Tree1.Ans", "b");
  const Outcome done = run_on(disk, {"--from=tree%d.in,tree%d.ans", "--count=auto"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(disk.tree(), (Tree{{".1.in", "a"}, {".1.out", "b"}, {".info", "1\n1000\n"}}));
  FakeDisk exact;
  exact.add("TREE1.IN", "a");
  exact.add("Tree1.Ans", "b");
  EXPECT_EQ(run_on(exact, {"--from=tree%d.in,tree%d.ans", "--count=auto"}).status, 2);
}

// An interrupted conversion is finished, or rolled back, by the same
// naming, its count found among both names.
TEST(NamingRun, AnInterruptedRunIsFinishedOrRolledBackInItsNaming) {
  for (const bool finish : {true, false}) {
    FakeDisk disk;
    disk.add(named_tree("tree%02d.in,tree%02d.out", 6));
    StopOnFlag stop;
    int renames = 0;
    disk.before = [&](const std::string& call) {
      if (call.starts_with("rename ") && ++renames == 5) {
        stop.stop = true;
      }
      return 0;
    };
    const Outcome stopped = run_on(disk, {"--from=tree%02d.in,tree%02d.out", "-c", "6"}, "", &stop);
    EXPECT_EQ(stopped.status, 130);
    EXPECT_EQ(disk.tree().count("tree03.in"), 0U);
    EXPECT_EQ(disk.tree().count("tree03.out"), 1U);
    disk.before = [](const std::string&) { return 0; };
    const Outcome resumed =
        finish ? run_on(disk, {"--from=tree%02d.in,tree%02d.out", "--resume", "--count=auto"})
               : run_on(disk, {"--from=tree%02d.in,tree%02d.out", "--undo", "--resume", "-c", "6"});
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(disk.tree(), finish ? converted_named_tree("tree%02d.in,tree%02d.out", 6)
                                  : named_tree("tree%02d.in,tree%02d.out", 6));
  }
}

// The way out of an interrupted run repeats --from, quoted for each
// shell family as a directory is; where no quoting is safe it says so.
TEST(NamingRun, TheWayOutRepeatsTheNamingForEachShell) {
  const struct {
    const char* naming;
    const Conventions& conventions;
    std::string err;
  } cases[] = {
      {"%02d.in,%02d.ans", kPosixConventions,
       "pairconv: interrupted after 3 of 8 renames; to finish: pairconv -C 'my set' "
       "--from=%02d.in,%02d.ans --resume --count=4; to roll back: pairconv -C 'my set' "
       "--from=%02d.in,%02d.ans --undo --resume --count=4\n"},
      {"it's %d.in,it's %d.out", kPosixConventions,
       "pairconv: interrupted after 3 of 8 renames; to finish: pairconv -C 'my set' "
       "--from='it'\\''s %d.in,it'\\''s %d.out' --resume --count=4; to roll back: pairconv -C "
       "'my set' --from='it'\\''s %d.in,it'\\''s %d.out' --undo --resume --count=4\n"},
      {"%02d.in,%02d.ans", kWindowsConventions,
       "pairconv: interrupted after 3 of 8 renames; to finish: pairconv -C \"my set\" "
       "\"--from=%02d.in,%02d.ans\" --resume --count=4; to roll back: pairconv -C \"my set\" "
       "\"--from=%02d.in,%02d.ans\" --undo --resume --count=4\n"},
      // Percent signs of its own would let cmd expand what lies between them.
      {"100%%-%d.in,100%%-%d.ans", kWindowsConventions,
       "pairconv: interrupted after 3 of 8 renames; no quoting of the naming "
       "'100%%-%d.in,100%%-%d.ans' is safe to paste into cmd or PowerShell, so add --from with "
       "it to these by hand; to finish: pairconv -C \"my set\" --resume --count=4; to roll "
       "back: pairconv -C \"my set\" --undo --resume --count=4\n"},
  };
  for (const auto& c : cases) {
    FakeDisk disk;
    disk.add(named_tree(c.naming, 4));
    StopOnFlag stop;
    int renames = 0;
    disk.before = [&](const std::string& call) {
      if (call.starts_with("rename ") && ++renames == 3) {
        stop.stop = true;
      }
      return 0;
    };
    const Outcome stopped =
        testing::run_captured({"-C", "my set", std::string("--from=") + c.naming, "-c", "4"},
                              {.disk = disk,
                               .stop_requests = stop,
                               .conventions = c.conventions,
                               .in = nullptr,
                               .out = nullptr,
                               .err = nullptr});
    EXPECT_EQ(stopped.status, 130) << c.naming;
    EXPECT_EQ(stopped.err, c.err) << c.naming;
  }

  // Over several directories, each command of the way out repeats it.
  FakeArchive archive;
  StopOnFlag stop;
  archive.add("a", {}).add(named_tree("%d.in,%d.out", 2));
  archive.add("b", {}).add(named_tree("%d.in,%d.out", 2));
  archive.directories["b"]->before = [&](const std::string& call) {
    if (call == "rename 1.out .1.out") {
      stop.stop = true;
    }
    return 0;
  };
  archive.add("c", {}).add(named_tree("%d.in,%d.out", 2));
  const Outcome outcome =
      run_on(archive, {"-j1", "--from=%d.in,%d.out", "-c", "2", "a", "b", "c"}, "", &stop);
  EXPECT_EQ(outcome.status, 130);
  EXPECT_EQ(outcome.err,
            "pairconv: interrupted after 1 of 3 directories; stopped in 'b' after 2 of 4 "
            "renames\n"
            "pairconv: to finish: pairconv --from=%d.in,%d.out --resume --count=2 -- b c\n"
            "pairconv: or run the same command again with --resume\n"
            "pairconv: to roll back: pairconv --from=%d.in,%d.out --undo --resume --count=2 -- a "
            "b\n");
}

// Several directories take the one naming, each counted on its own.
TEST(NamingRun, EveryDirectoryTakesTheNaming) {
  FakeArchive archive;
  archive.add("a", {}).add(named_tree("%d.in,%d.out", 2));
  archive.add("b", {}).add(named_tree("%d.in,%d.out", 3));
  const Outcome done = run_on(archive, {"--from=%d.in,%d.out", "--count=auto", "a", "b"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(archive.directories["a"]->tree(), converted_named_tree("%d.in,%d.out", 2));
  EXPECT_EQ(archive.directories["b"]->tree(), converted_named_tree("%d.in,%d.out", 3));
}

// Where the names in use find no pair but the set is named in a common
// other way, the run says which --from converts it, and changes nothing;
// a name that merely looks alike gets no hint.
TEST(NamingRun, HintsAtTheNamingThatConvertsTheSetAndChangesNothing) {
  const struct {
    const char* name;
    Tree files;
    std::vector<std::string> arguments;
    std::string standard_input;
    std::string err;
  } cases[] = {
      {"zero-padded, counted",
       named_tree("%02d.in,%02d.ans", 3),
       {"--count=auto"},
       "",
       "pairconv: no pairs to count: '1.in' is missing; '01.in' and '01.ans' begin a set named "
       "otherwise: to convert its 3 pairs, add --from=%02d.in,%02d.ans\n"},
      {"zero-padded, count on standard input",
       named_tree("%02d.in,%02d.ans", 3),
       {},
       "3\n",
       "pairconv: neither '1.in' nor '1.ans' is here; '01.in' and '01.ans' begin a set named "
       "otherwise: to convert its 3 pairs, add --from=%02d.in,%02d.ans; nothing was renamed\n"},
      {".out answers",
       named_tree("%d.in,%d.out", 2),
       {"--count=auto"},
       "",
       "pairconv: cannot count pairs: '1.ans' is missing, but '1.in' is present; '1.in' and "
       "'1.out' begin a set named otherwise: to convert its 2 pairs, add --from=%d.in,%d.out\n"},
      {".out answers, count on standard input",
       named_tree("%d.in,%d.out", 2),
       {},
       "2\n",
       "pairconv: '1.ans' is missing; '1.in' and '1.out' begin a set named otherwise: to "
       "convert its 2 pairs, add --from=%d.in,%d.out; nothing was renamed\n"},
      {"a prefix, given a count",
       named_tree("tree%d.in,tree%d.ans", 2),
       {"-c", "2"},
       "",
       "pairconv: neither '1.in' nor '1.ans' is here; 'tree1.in' and 'tree1.ans' begin a set "
       "named otherwise: to convert its 2 pairs, add --from=tree%d.in,tree%d.ans; nothing was "
       "renamed\n"},
      {"in capitals, from a system that ignores letter case",
       named_tree("%d.IN,%d.ANS", 2),
       {"--count=auto"},
       "",
       "pairconv: no pairs to count: '1.in' is missing; '1.IN' and '1.ANS' begin a set named "
       "otherwise: to convert its 2 pairs, add --from=%d.IN,%d.ANS\n"},
      {"the usual naming, another given",
       testing::original_tree(1),
       {"--from=%02d.in,%02d.ans", "--count=auto"},
       "",
       "pairconv: no pairs to count: '01.in' is missing; '1.in' and '1.ans' begin a set of the "
       "usual naming: to convert its pair, leave out --from\n"},
      {"no pair 1 of any naming",
       {{"01.in", ""}, {"02.in", ""}, {"02.ans", ""}},
       {"--count=auto"},
       "",
       "pairconv: no pairs to count: '1.in' is missing\n"},
  };
  for (const auto& c : cases) {
    FakeDisk disk;
    disk.add(c.files);
    const Outcome outcome = run_on(disk, c.arguments, c.standard_input);
    EXPECT_EQ(outcome.status, 2) << c.name;
    EXPECT_EQ(outcome.err, c.err) << c.name;
    EXPECT_EQ(disk.tree(), c.files) << c.name;
    EXPECT_FALSE(changed(disk)) << c.name << ": " << ::testing::PrintToString(disk.calls);
  }
  // The hint is pasted into the shell of the system, quoted for it.
  FakeDisk disk;
  disk.add(named_tree("my set %d.in,my set %d.ans", 1));
  StopOnFlag no_requests;
  const Outcome outcome =
      testing::run_captured({"--count=auto"}, {.disk = disk,
                                               .stop_requests = no_requests,
                                               .conventions = kWindowsConventions,
                                               .in = nullptr,
                                               .out = nullptr,
                                               .err = nullptr});
  EXPECT_THAT(outcome.err, HasSubstr("add \"--from=my set %d.in,my set %d.ans\"\n"));
}

}  // namespace
}  // namespace pairconv
