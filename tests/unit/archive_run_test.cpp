// Runs with directory operands, in-process on directories in memory.
#include "archive_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "captured_run.h"
#include "fake_disk.h"
#include "identity_set.h"
#include "run.h"

namespace pairconv {
namespace {

using testing::FakeArchive;
using testing::FakeDisk;
using testing::pairs;
using testing::StopOnFlag;
using Outcome = testing::CapturedRun;
using Tree = std::map<std::string, std::string>;

Outcome run_on(FakeArchive& archive, const std::vector<std::string>& arguments,
               const std::string& standard_input = "", StopRequests* stop_requests = nullptr) {
  StopOnFlag no_requests;
  FakeDisk unused;
  return testing::run_captured(
      arguments,
      {.disk = unused,
       .new_disk = archive.new_disk(),
       .stop_requests = stop_requests != nullptr ? *stop_requests : no_requests,
       .conventions = kPosixConventions,
       .in = nullptr,
       .out = nullptr,
       .err = nullptr},
      standard_input);
}

Tree converted(int count) {
  Tree tree;
  for (int pair = 1; pair <= count; ++pair) {
    const std::string n = std::to_string(pair);
    tree["." + n + ".in"] = n + ".in\n";
    tree["." + n + ".out"] = n + ".ans\n";
  }
  tree[".info"] = std::to_string(count) + "\n1000\n";
  return tree;
}

Tree original(int count) {
  Tree tree;
  for (const std::string& name : pairs(count)) {
    tree[name] = name + "\n";
  }
  return tree;
}

// Each directory is worked in as a run with -C would, once however often
// it is named; a count on standard input is read once, for all of them,
// and with -v each directory's lines come in its pass order.
TEST(ArchiveRun, WorksInEachDirectoryOnceWithOneCount) {
  for (const char* jobs : {"-j1", "-j3"}) {
    FakeArchive archive;
    archive.add("a", pairs(2));
    archive.add("b", pairs(3));
    archive.add("c", pairs(2));
    archive.aliases = {{"a/", "a"}, {"link-to-a", "a"}};
    const Outcome outcome = run_on(archive, {jobs, "-v", "a", "b", "a/", "link-to-a", "c"}, "2\n");
    EXPECT_EQ(outcome.status, 0) << jobs << outcome.err;
    EXPECT_EQ(outcome.err,
              "pairconv: 'a/' was worked in already under another name\n"
              "pairconv: 'link-to-a' was worked in already under another name\n")
        << jobs;
    EXPECT_EQ(archive.directories["a"]->tree(), converted(2)) << jobs;
    Tree b = converted(2);
    b["3.in"] = "3.in\n";
    b["3.ans"] = "3.ans\n";
    EXPECT_EQ(archive.directories["b"]->tree(), b) << jobs;
    EXPECT_EQ(archive.directories["c"]->tree(), converted(2)) << jobs;
    for (const char* directory : {"a", "b", "c"}) {
      const std::string d = directory;
      const std::string in_order =
          "'" + d + "/1.in' -> '" + d + "/.1.in'\n'" + d + "/1.ans' -> '" + d + "/.1.out'\n";
      EXPECT_THAT(outcome.out, ::testing::HasSubstr(in_order)) << jobs;
      EXPECT_THAT(outcome.out, ::testing::HasSubstr("wrote '" + d + "/.info' (2, 1000)\n"));
    }
  }
}

// The end names, in the order given, each directory that did not come out
// clean and why; the status is 0 only when all did, and 2 only when none
// was changed.
TEST(ArchiveRun, EndsWithTheDirectoriesThatDidNotComeOutClean) {
  FakeArchive archive;
  archive.add("busy", pairs(1)).claim = {.outcome = DirectoryClaim::Outcome::kHeldElsewhere,
                                         .holder = 42};
  archive.add("good", pairs(1));
  archive.add("blocked", pairs(1)).add(".1.out", "in the way\n");
  Outcome outcome = run_on(archive, {"-c", "1", "missing", "busy", "good", "blocked"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err, ::testing::EndsWith(
                               "pairconv: 3 of 4 directories named did not come out clean:\n"
                               "pairconv: 'missing': cannot change to directory 'missing': No such "
                               "file or directory\n"
                               "pairconv: 'busy': another pairconv is working in 'busy' (process "
                               "42); nothing was changed\n"
                               "pairconv: 'blocked': 1 of 2 renames failed\n"));
  EXPECT_EQ(archive.directories["good"]->tree(), converted(1));

  // Nothing changed anywhere: usage's status.
  outcome = run_on(archive, {"-c", "1", "missing", "busy"});
  EXPECT_EQ(outcome.status, 2);
  // One directory ends as it would with -C, without the summary.
  outcome = run_on(archive, {"-c", "1", "busy"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err,
            "pairconv: another pairconv is working in 'busy' (process 42); nothing was changed\n");
  // No count on standard input: nothing is done at all.
  FakeArchive untouched;
  untouched.add("a", pairs(1));
  outcome = run_on(untouched, {"a"}, "none\n");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(untouched.directories["a"]->tree(), original(1));
}

// Directories are taken relative to -C, unless absolute.
TEST(ArchiveRun, TakesOperandsRelativeToTheDirectoryOption) {
  FakeArchive archive;
  archive.add("top/a", pairs(1));
  archive.add("/abs/b", pairs(1));
  const Outcome outcome = run_on(archive, {"-C", "top", "-c", "1", "a", "/abs/b", "-v"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_THAT(outcome.out, ::testing::HasSubstr("'top/a/1.in' -> 'top/a/.1.in'"));
  EXPECT_THAT(outcome.out, ::testing::HasSubstr("'/abs/b/1.in' -> '/abs/b/.1.in'"));
}

// A request to stop ends the pass in progress after its rename and starts
// no other directory; the end says how far the run got and how to finish
// or roll back exactly that.
TEST(ArchiveRun, ARequestToStopLeavesTheOtherDirectoriesUnstarted) {
  FakeArchive archive;
  StopOnFlag requests;
  archive.add("a", pairs(2));
  archive.add("b", pairs(2)).before = [&](const std::string& call) {
    if (call == "rename 1.ans .1.out") {
      requests.stop = true;
    }
    return 0;
  };
  archive.add("c", pairs(2));
  const Outcome outcome = run_on(archive, {"-j1", "-c", "2", "a", "b", "c"}, "", &requests);
  EXPECT_EQ(outcome.status, 130);
  EXPECT_EQ(outcome.err,
            "pairconv: interrupted after 1 of 3 directories; stopped in 'b' after 2 of 4 "
            "renames\n"
            "pairconv: to finish: pairconv --resume --count=2 -- b c\n"
            "pairconv: to roll back: pairconv --undo --resume --count=2 -- a b\n");
  EXPECT_EQ(archive.directories["c"]->tree(), original(2));
  EXPECT_EQ(archive.directories["a"]->tree(), converted(2));

  // An undo's roll-back converts each directory as far as its manifest
  // said, which reaches beyond a smaller count given.
  FakeArchive converted_archive;
  StopOnFlag undo_requests;
  for (const char* name : {"a", "b", "c"}) {
    FakeDisk& disk = converted_archive.add(name, {});
    for (const auto& [file, contents] : converted(3)) {
      disk.add(file, contents);
    }
  }
  converted_archive.directories["b"]->before = [&](const std::string& call) {
    if (call == "rename .1.out 1.ans") {
      undo_requests.stop = true;
    }
    return 0;
  };
  const Outcome undone =
      run_on(converted_archive, {"-j1", "-u", "-c", "2", "a", "b", "c"}, "", &undo_requests);
  EXPECT_EQ(undone.status, 130);
  EXPECT_EQ(undone.err,
            "pairconv: interrupted after 1 of 3 directories; stopped in 'b' after 2 of 4 "
            "renames\n"
            "pairconv: to finish: pairconv --undo --resume --count=2 -- b c\n"
            "pairconv: to roll back: pairconv --resume --count=3 -- a b\n");
}

// Every identity is told apart from every other, on every device, through
// the tables' growth; file number 0 too.
TEST(IdentitySet, KnowsEachIdentityOnce) {
  IdentitySet set;
  for (std::uint64_t file = 0; file < 5000; ++file) {
    for (const std::uint64_t device : {1, 2}) {
      ASSERT_TRUE(set.insert({device, file * 4096})) << device << " " << file;
    }
  }
  for (std::uint64_t file = 0; file < 5000; ++file) {
    ASSERT_FALSE(set.insert({2, file * 4096})) << file;
    ASSERT_TRUE(set.insert({3, file * 4096})) << file;
  }
  EXPECT_TRUE(set.insert({1, 4097}));
  EXPECT_FALSE(set.insert({1, 4097}));
}

TEST(ArchiveRun, WorksInFourDirectoriesAtATimeAProcessorFromFourToSixteen) {
  const std::pair<unsigned, int> cases[] = {{0, 4}, {1, 4}, {2, 8}, {4, 16}, {64, 16}};
  for (const auto& [processors, jobs] : cases) {
    EXPECT_EQ(default_jobs(processors), jobs) << processors;
  }
}

}  // namespace
}  // namespace pairconv
