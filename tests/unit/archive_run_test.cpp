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
using testing::FakeNameFiles;
using testing::pairs;
using testing::StopOnFlag;
using Outcome = testing::CapturedRun;
using testing::converted_tree;
using testing::original_tree;
using testing::Tree;

Outcome run_on(FakeArchive& archive, const std::vector<std::string>& arguments,
               const std::string& standard_input = "", StopRequests* stop_requests = nullptr,
               NameFiles* name_files = nullptr) {
  StopOnFlag no_requests;
  FakeDisk unused;
  return testing::run_captured(
      arguments,
      {.disk = unused,
       .new_disk = archive.new_disk(),
       .stop_requests = stop_requests != nullptr ? *stop_requests : no_requests,
       .name_files = name_files,
       .conventions = kPosixConventions,
       .in = nullptr,
       .out = nullptr,
       .err = nullptr},
      standard_input);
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
    // Whichever job is done first, the directories come in the order named.
    EXPECT_EQ(outcome.err,
              "pairconv: 'a/' was worked in already under another name\n"
              "pairconv: 'link-to-a' was worked in already under another name\n")
        << jobs;
    EXPECT_EQ(archive.directories["a"]->tree(), converted_tree(2)) << jobs;
    Tree b = converted_tree(2);
    b["3.in"] = "3.in\n";
    b["3.ans"] = "3.ans\n";
    EXPECT_EQ(archive.directories["b"]->tree(), b) << jobs;
    EXPECT_EQ(archive.directories["c"]->tree(), converted_tree(2)) << jobs;
    // Each directory's lines come together, in its pass order, and the
    // directories in the order named.
    std::string listing;
    for (const char* directory : {"a", "b", "c"}) {
      const std::string d = directory;
      for (const char* pair : {"1", "2"}) {
        const std::string n = pair;
        listing += "'" + d + "/" + n + ".in' -> '" + d + "/." + n + ".in'\n'" + d + "/" + n +
                   ".ans' -> '" + d + "/." + n + ".out'\n";
      }
      listing += "wrote '" + d + "/.info' (2, 1000)\n";
    }
    EXPECT_EQ(outcome.out, listing) << jobs;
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
  Outcome outcome = run_on(archive, {"-c", "1", "missing", "busy", "good", "blocked", "gone"});
  EXPECT_EQ(outcome.status, 1);
  // Each failure is told once as it happens; the end tells them by reason.
  EXPECT_THAT(outcome.err,
              ::testing::EndsWith("pairconv: 4 of 5 directories named did not come out clean:\n"
                                  "pairconv:   cannot change to the directory: No such file or "
                                  "directory: 'missing', 'gone'\n"
                                  "pairconv:   another pairconv was working in it: 'busy'\n"
                                  "pairconv:   some renames failed: 'blocked'\n"));
  for (const char* live : {"cannot change to directory 'missing'", "working in 'busy'",
                           "cannot rename 'blocked/1.ans'"}) {
    const std::string& err = outcome.err;
    EXPECT_EQ(err.find(live), err.rfind(live)) << live << " is told twice";
    EXPECT_NE(err.find(live), std::string::npos) << live << " is not told";
  }
  EXPECT_EQ(archive.directories["good"]->tree(), converted_tree(1));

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
  EXPECT_EQ(untouched.directories["a"]->tree(), original_tree(1));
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
            "pairconv: or run the same command again with --resume\n"
            "pairconv: to roll back: pairconv --undo --resume --count=2 -- a b\n");
  EXPECT_EQ(archive.directories["c"]->tree(), original_tree(2));
  EXPECT_EQ(archive.directories["a"]->tree(), converted_tree(2));

  // The directories not finished are among those --failed-list names, so
  // that a retry from the list finishes the run.
  FakeArchive listed;
  StopOnFlag list_requests;
  listed.add(".", {});
  listed.add("a", pairs(2));
  listed.add("b", pairs(2)).before = [&](const std::string& call) {
    list_requests.stop = list_requests.stop || call == "rename 1.ans .1.out";
    return 0;
  };
  listed.add("c", pairs(2));
  ASSERT_EQ(run_on(listed, {"-j1", "-c", "2", "--failed-list=F", "a", "b", "c"}, "", &list_requests)
                .status,
            130);
  EXPECT_EQ(listed.directories["."]->tree().at("F"), std::string("b\0c\0", 4));

  // An undo's roll-back converts each directory as far as its manifest
  // said, which reaches beyond a smaller count given.
  FakeArchive converted_archive;
  StopOnFlag undo_requests;
  for (const char* name : {"a", "b", "c"}) {
    converted_archive.add(name, {}).add(converted_tree(3));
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
            "pairconv: or run the same command again with --resume\n"
            "pairconv: to roll back: pairconv --resume --count=3 -- a b\n");
}

// The roll-back of a resumed run, or of one whose renames failed, undoes
// only the directories it moved files in: not those it found converted.
TEST(ArchiveRun, ARollBackLeavesWhatAnEarlierRunDid) {
  FakeArchive archive;
  StopOnFlag requests;
  archive.add("done-before", {}).add(converted_tree(2));
  archive.add("taken", pairs(2)).before = [](const std::string& call) {
    return call.starts_with("rename") ? EACCES : 0;
  };
  archive.add("b", pairs(2)).before = [&](const std::string& call) {
    requests.stop = requests.stop || call == "rename 1.in .1.in";
    return 0;
  };
  archive.add("c", pairs(2));
  const Outcome outcome = run_on(
      archive, {"-j1", "--resume", "-c", "2", "done-before", "taken", "b", "c"}, "", &requests);
  EXPECT_EQ(outcome.status, 130);
  EXPECT_THAT(
      outcome.err,
      ::testing::HasSubstr("pairconv: to roll back: pairconv --undo --resume --count=2 -- b\n"));
}

// An undo's roll-back converts again only as far as the undo moved files
// itself: pairs it found in place already were never converted.
TEST(ArchiveRun, AnUndosRollBackReachesOnlyThePairsItMoved) {
  FakeArchive archive;
  StopOnFlag requests;
  archive.add("half", {"3.in", "3.ans", "4.in", "4.ans"}).add(converted_tree(2));
  FakeDisk& next = archive.add("next", {});
  next.add(converted_tree(2));
  next.before = [&](const std::string& call) {
    requests.stop = requests.stop || call == "rename .1.in 1.in";
    return 0;
  };
  const Outcome outcome =
      run_on(archive, {"-j1", "--undo", "--resume", "--count=auto", "half", "next"}, "", &requests);
  EXPECT_EQ(outcome.status, 130);
  EXPECT_THAT(outcome.err,
              ::testing::HasSubstr("pairconv: to roll back: pairconv --resume --count=2 -- half "
                                   "next\n"));
}

// A directory that cannot be read for its count is told by its own name,
// and under that reason in the account, not as a count refused.
TEST(ArchiveRun, ADirectoryThatCannotBeReadIsToldSo) {
  FakeArchive archive;
  archive.add("a", pairs(2));
  archive.add("b", pairs(2)).before = [](const std::string& call) {
    return call == "list" ? EMFILE : 0;
  };
  const Outcome outcome = run_on(archive, {"-j1", "--count=auto", "a", "b"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "pairconv: cannot read directory 'b': Too many open files\n"
            "pairconv: 1 of 2 directories named did not come out clean:\n"
            "pairconv:   cannot read the directory: Too many open files: 'b'\n");
}

// A list of directories stands in for the operands: one run, one count,
// one account, however many there are; an empty list converts nothing,
// not even the current directory.
TEST(ArchiveRun, TakesTheDirectoriesFromAList) {
  FakeArchive archive;
  archive.add("a", pairs(2));
  archive.add("b c", pairs(2));
  archive.add("d", pairs(2));
  FakeNameFiles files;
  files.files["list"] = std::string("a\0b c\0", 6);
  Outcome outcome = run_on(archive, {"--files0-from=list"}, "2\n", nullptr, &files);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(archive.directories["a"]->tree(), converted_tree(2));
  EXPECT_EQ(archive.directories["b c"]->tree(), converted_tree(2));
  outcome = run_on(archive, {"-c", "2", "--files0-from=-"}, std::string("d\0", 2));
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(archive.directories["d"]->tree(), converted_tree(2));

  const struct {
    std::string list;
    int status;
    std::string err;
  } cases[] = {
      {"", 0, "pairconv: no directories named in '-'; nothing to do\n"},
      {std::string("a\0\0", 3), 2,
       "pairconv: '-': invalid zero-length directory name (name 2); nothing was changed\n"},
  };
  for (const auto& c : cases) {
    outcome = run_on(archive, {"-c", "2", "--files0-from=-"}, c.list);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
  }
  outcome = run_on(archive, {"-c", "2", "--files0-from=absent"}, "", nullptr, &files);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, "pairconv: cannot read 'absent': No such file or directory\n");
}

// --failed-list writes the directories that did not come out clean as a
// list that --files0-from reads back, for a retry from where the user
// stands (after -C too), or to standard output for "-". A list that cannot
// be written is found before any directory is changed.
TEST(ArchiveRun, WritesTheDirectoriesThatDidNotComeOutClean) {
  FakeArchive archive;
  archive.add(".", {}).add("failed", "stale");
  archive.add("good", pairs(1));
  archive.add("blocked", pairs(1)).add(".1.out", "in the way\n");
  archive.add("contest/blocked", pairs(1)).add(".1.out", "in the way\n");
  Outcome outcome =
      run_on(archive, {"-c", "1", "--failed-list=failed", "missing", "good", "blocked"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(archive.directories["."]->tree().at("failed"), std::string("missing\0blocked\0", 16));
  EXPECT_EQ(archive.directories["."]->tree().size(), 1U);

  outcome = run_on(archive, {"-C", "contest", "-c", "1", "--failed-list=failed", "blocked"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(archive.directories["."]->tree().at("failed"), std::string("contest/blocked\0", 16));

  outcome = run_on(archive, {"-c", "1", "--failed-list=-", "missing", "blocked"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, std::string("missing\0blocked\0", 16));

  archive.add("new", pairs(1));
  outcome = run_on(archive, {"-c", "1", "--failed-list=nowhere/failed", "new"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err,
            "pairconv: cannot write 'nowhere/failed': No such file or directory; nothing was "
            "changed\n");
  EXPECT_EQ(archive.directories["new"]->tree(), original_tree(1));
}

// A directory whose manifest cannot be secured (the process is short of
// descriptors) is left as it was, and the others go on.
TEST(ArchiveRun, ADirectoryShortOfDescriptorsIsLeftUnchanged) {
  FakeArchive archive;
  archive.add("a", pairs(2));
  archive.add("b", pairs(2)).before = [](const std::string& call) {
    return call == "prepare .info" ? EMFILE : 0;
  };
  const Outcome outcome = run_on(archive, {"-c", "2", "a", "b"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err,
              ::testing::HasSubstr("pairconv: cannot prepare to write 'b/.info': Too many "
                                   "open files; nothing was renamed\n"));
  EXPECT_EQ(archive.directories["a"]->tree(), converted_tree(2));
  EXPECT_EQ(archive.directories["b"]->tree(), original_tree(2));
}

// Under the directory's lock, --resume removes the temporary manifests a
// killed run left, either way, and says so with -v.
TEST(ArchiveRun, ResumeRemovesTheTemporaryManifestsAKilledRunLeft) {
  for (const char* direction : {"--count=2", "--undo"}) {
    FakeArchive archive;
    FakeDisk& disk = archive.add("a", {});
    const Tree start = std::string(direction) == "--undo" ? converted_tree(2) : original_tree(2);
    disk.add(start);
    disk.add(".info.tmp.4242.0", "2\n");
    const Outcome outcome = run_on(archive, {"--resume", "-v", direction, "a"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_THAT(outcome.out, ::testing::HasSubstr(
                                 "removed 'a/.info.tmp.4242.0' (left by an interrupted run)\n"));
    EXPECT_EQ(disk.tree(),
              std::string(direction) == "--undo" ? original_tree(2) : converted_tree(2));
  }
}

// A way out too long for a screen, or for cmd's command line, becomes the
// same command with --resume, and a roll-back through a list of the
// directories changed, never written over another file.
TEST(ArchiveRun, AWayOutTooLongForAScreenGoesThroughAList) {
  FakeArchive archive;
  StopOnFlag requests;
  FakeNameFiles files;
  FakeDisk& here = archive.add(".", {});
  here.add(".pairconv-roll-back.1", "someone else's");
  std::vector<std::string> arguments{"-j1", "-c", "1"};
  const std::string long_name(100, 'x');
  for (int index = 0; index < 200; ++index) {
    const std::string name = long_name + std::to_string(index);
    archive.add(name, pairs(1));
    arguments.push_back(name);
  }
  archive.directories[long_name + "100"]->before = [&](const std::string& call) {
    requests.stop = requests.stop || call == "rename 1.in .1.in";
    return 0;
  };
  const Outcome outcome = run_on(archive, arguments, "", &requests, &files);
  EXPECT_EQ(outcome.status, 130);
  EXPECT_EQ(outcome.err,
            "pairconv: interrupted after 100 of 200 directories; stopped in '" + long_name +
                "100' after 1 of 2 renames\n"
                "pairconv: to finish: run the same command again with --resume\n"
                "pairconv: to roll back: pairconv --undo --resume --count=1 "
                "--files0-from=.pairconv-roll-back.2\n"
                "pairconv: ('.pairconv-roll-back.2' lists the 101 directories this run changed, "
                "for --files0-from)\n");
  EXPECT_EQ(here.tree().at(".pairconv-roll-back.1"), "someone else's");
  std::string expected;
  for (int index = 0; index <= 100; ++index) {
    expected += long_name + std::to_string(index) + '\0';
  }
  EXPECT_EQ(here.tree().at(".pairconv-roll-back.2"), expected);
  // Written through the disk, before the run's sync.
  const std::vector<std::string>& calls = here.calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "write new .pairconv-roll-back.2"), calls.end());
}

// The list rolls back exactly what the printed commands would: each
// directory by this run's count, in a list of the directories that share
// the same steps, so that a pair an earlier run converted beyond that
// count stays converted.
TEST(ArchiveRun, TheListRollsBackByTheRuleThePrintedCommandsFollow) {
  FakeArchive archive;
  StopOnFlag requests;
  FakeNameFiles files;
  FakeDisk& here = archive.add(".", {});
  const std::string long_name(100, 'd');
  std::vector<std::string> arguments{"-j1", "-c", "2"};
  for (int index = 0; index < 200; ++index) {
    const std::string name = long_name + std::to_string(index);
    archive.add(name, pairs(3));
    arguments.push_back(name);
  }
  FakeDisk& first = *archive.directories[long_name + "0"];
  ASSERT_EQ(first.rename_no_replace("3.in", ".3.in"), 0);
  ASSERT_EQ(first.rename_no_replace("3.ans", ".3.out"), 0);
  const Tree before = first.tree();
  archive.directories[long_name + "150"]->before = [&](const std::string& call) {
    requests.stop = requests.stop || call == "rename 1.in .1.in";
    return 0;
  };
  const Outcome stopped = run_on(archive, arguments, "", &requests, &files);
  ASSERT_EQ(stopped.status, 130) << stopped.err;
  ASSERT_THAT(stopped.err, ::testing::HasSubstr("pairconv --undo --resume --count=2 "
                                                "--files0-from=.pairconv-roll-back.1\n"));
  files.files[".pairconv-roll-back.1"] = here.tree().at(".pairconv-roll-back.1");
  const Outcome rolled_back =
      run_on(archive, {"--undo", "--resume", "--count=2", "--files0-from=.pairconv-roll-back.1"},
             "", nullptr, &files);
  EXPECT_EQ(rolled_back.status, 0) << rolled_back.err;
  EXPECT_EQ(first.tree(), before);
  EXPECT_EQ(archive.directories[long_name + "150"]->tree(), original_tree(3));
}

// An archive of many counts (--count=auto) rolls back through few lists:
// the directories that came out clean by one undo that reads each one's
// count from the .info this run wrote, the one in progress by its count.
TEST(ArchiveRun, ManyCountsRollBackThroughFewLists) {
  FakeArchive archive;
  StopOnFlag requests;
  FakeNameFiles files;
  FakeDisk& here = archive.add(".", {});
  const std::string long_name(100, 'c');
  std::vector<std::string> arguments{"-j1", "--count=auto"};
  for (int index = 0; index < 200; ++index) {
    const std::string name = long_name + std::to_string(index);
    archive.add(name, pairs(1 + index % 10));
    arguments.push_back(name);
  }
  archive.directories[long_name + "150"]->before = [&](const std::string& call) {
    requests.stop = requests.stop || call == "rename 1.in .1.in";
    return 0;
  };
  const Outcome stopped = run_on(archive, arguments, "", &requests, &files);
  ASSERT_EQ(stopped.status, 130) << stopped.err;
  const std::string label = "pairconv: to roll back: ";
  const std::size_t from = stopped.err.find(label);
  ASSERT_NE(from, std::string::npos) << stopped.err;
  std::string line = stopped.err.substr(from + label.size());
  line = line.substr(0, line.find('\n'));
  EXPECT_EQ(line,
            "pairconv --undo --resume --files0-from=.pairconv-roll-back.1 && pairconv --undo "
            "--resume --count=1 --files0-from=.pairconv-roll-back.2");
  for (const Tree::value_type& list : here.tree()) {
    files.files[list.first] = list.second;
  }
  for (std::size_t at = 0; at != std::string::npos;) {
    const std::size_t next = line.find(" && ", at);
    std::vector<std::string> words;
    std::string command = line.substr(at, next == std::string::npos ? next : next - at);
    for (std::size_t word = command.find(' ') + 1; word != 0;) {
      const std::size_t end = command.find(' ', word);
      words.push_back(command.substr(word, end == std::string::npos ? end : end - word));
      word = end == std::string::npos ? 0 : end + 1;
    }
    const Outcome rolled_back = run_on(archive, words, "", nullptr, &files);
    EXPECT_EQ(rolled_back.status, 0) << command << ": " << rolled_back.err;
    at = next == std::string::npos ? next : next + 4;
  }
  for (int index = 0; index < 200; ++index) {
    EXPECT_EQ(archive.directories[long_name + std::to_string(index)]->tree(),
              original_tree(1 + index % 10))
        << index;
  }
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

}  // namespace
}  // namespace pairconv
