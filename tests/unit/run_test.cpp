// Whole runs in-process, on a disk in memory: every rule of a run (the
// count, the claim on the directory, the pass, the manifest after a
// conversion or an undo, a request to stop) and the wording of what it says,
// for a dry run and a real run alike.
#include "run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "captured_run.h"
#include "fake_disk.h"

namespace pairconv {
namespace {

using testing::as_foreseen;

using testing::FakeDisk;
using testing::pairs;
using Tree = std::map<std::string, std::string>;

using Outcome = testing::CapturedRun;

// Requests to stop as a test makes them: none, or one that arrives once the
// run has asked `checks_before_request` times whether one came (it asks
// before each rename).
class StopRequestsForTests : public StopRequests {
 public:
  int checks_before_request = -1;  // never
  std::vector<std::string> calls;

  void stop_at_once() override { calls.emplace_back("stop at once"); }
  bool stop_after_current_rename() override {
    calls.emplace_back("stop after current rename");
    return true;
  }
  [[nodiscard]] int requested_signal() const override {
    return checks_before_request >= 0 && checks_++ >= checks_before_request ? 2 : 0;
  }

 private:
  mutable int checks_ = 0;
};

Outcome run_on(FakeDisk& disk, const std::vector<std::string>& arguments,
               const std::string& standard_input = "", StopRequests* stop_requests = nullptr,
               bool typed = false) {
  StopRequestsForTests no_requests;
  return testing::run_captured(
      arguments,
      {.disk = disk,
       .stop_requests = stop_requests != nullptr ? *stop_requests : no_requests,
       .conventions = kPosixConventions,
       .in = nullptr,
       .out = nullptr,
       .err = nullptr,
       .in_is_terminal = typed},
      standard_input);
}

struct Situation {
  const char* name;
  std::vector<std::string> files;
  std::map<std::string, std::string> extra;  // more files, with their contents
  std::string failing_call;                  // a change the disk refuses
  SysError failure;
  std::vector<std::string> arguments;
  std::string standard_input;
  int status;
  std::string err;
  Tree after;  // the tree of the real run (a dry run leaves the one before)
};

// Each situation runs twice on identical disks in memory, for real with -v
// and with -n, the same refusal made by both: the dry run's wording must say
// the same errors, end with the same status, list what the real run did (as
// what it would do), and change nothing. (That the dry run's own disk
// foresees each refusal on a real directory is os/dry_run_disk_test.cpp.)
TEST(Run, EachRuleOfARunAndHowADryRunWordsIt) {
  const Situation situations[] = {
      {"conversion",
       pairs(2),
       {},
       "",
       0,
       {},
       "2",
       0,
       "",
       Tree{{".1.in", "1.in\n"},
            {".1.out", "1.ans\n"},
            {".2.in", "2.in\n"},
            {".2.out", "2.ans\n"},
            {".info", "2\n1000\n"}}},
      {"a refused rename: the others go on",
       pairs(2),
       {},
       "rename 1.ans .1.out",
       EACCES,
       {"-c", "2"},
       "",
       1,
       "pairconv: cannot rename '1.ans' to '.1.out': Permission denied\n",
       Tree{{".1.in", "1.in\n"},
            {"1.ans", "1.ans\n"},
            {".2.in", "2.in\n"},
            {".2.out", "2.ans\n"},
            {".info", "2\n1000\n"}}},
      {"an existing target is never replaced",
       pairs(1),
       {{".1.out", "old\n"}},
       "",
       0,
       {"-c", "1"},
       "",
       1,
       "pairconv: cannot rename '1.ans' to '.1.out': File exists\n",
       Tree{
           {".1.in", "1.in\n"}, {"1.ans", "1.ans\n"}, {".1.out", "old\n"}, {".info", "1\n1000\n"}}},
      {"a manifest that cannot be written",
       pairs(1),
       {{".info", "7\n1000\n"}},
       "replace .info",
       EACCES,
       {"-c", "1"},
       "",
       1,
       "pairconv: cannot write '.info': Permission denied\n",
       Tree{{".1.in", "1.in\n"}, {".1.out", "1.ans\n"}, {".info", "7\n1000\n"}}},
      {"in another directory, files are named from here",
       pairs(1),
       {},
       "rename 1.ans .1.out",
       ENOENT,
       {"-C", "tests/a", "-c", "1"},
       "",
       1,
       "pairconv: cannot rename 'tests/a/1.ans' to 'tests/a/.1.out': No such file or directory\n",
       Tree{{".1.in", "1.in\n"}, {"1.ans", "1.ans\n"}, {".info", "1\n1000\n"}}},
      {"a converted set given a smaller count keeps the manifest that tells its size",
       {".1.in", ".1.out", ".2.in", ".2.out"},
       {{".info", "2\n1000\n"}},
       "",
       0,
       {"-c", "1"},
       "",
       2,
       "pairconv: '.1.in' is converted already, and so is '.2.in', beyond the count of 1 that "
       "'.info' would record: to convert the set anew, undo it first (--undo); nothing was "
       "renamed\n",
       Tree{{".1.in", ".1.in\n"},
            {".1.out", ".1.out\n"},
            {".2.in", ".2.in\n"},
            {".2.out", ".2.out\n"},
            {".info", "2\n1000\n"}}},
      {"a count of 0 would leave every converted pair out",
       {".1.in", ".1.out"},
       {{".info", "1\n1000\n"}},
       "",
       0,
       {},
       "0",
       2,
       "pairconv: '.1.in' is converted already, and a count of 0 would leave it out of '.info': "
       "to convert the set anew, undo it first (--undo); nothing was renamed\n",
       Tree{{".1.in", ".1.in\n"}, {".1.out", ".1.out\n"}, {".info", "1\n1000\n"}}},
      {"--resume with a count converts the pairs beyond a converted set",
       {".1.in", ".1.out", "2.in", "2.ans"},
       {{".info", "1\n1000\n"}},
       "",
       0,
       {"--resume", "-c", "2"},
       "",
       0,
       "",
       Tree{{".1.in", ".1.in\n"},
            {".1.out", ".1.out\n"},
            {".2.in", "2.in\n"},
            {".2.out", "2.ans\n"},
            {".info", "2\n1000\n"}}},
      {"no count",
       pairs(1),
       {},
       "",
       0,
       {},
       "abc",
       2,
       "pairconv: no count on standard input (expected a whole number)\n",
       Tree{{"1.in", "1.in\n"}, {"1.ans", "1.ans\n"}}},
      {"an undo never takes a torn (empty) manifest for its count",
       {".1.in", ".1.ans"},
       {{".info", ""}},
       "",
       0,
       {"-u"},
       "",
       2,
       "pairconv: '.info' is not a manifest: it is empty, as a crash leaves one not yet on the "
       "disk (give the count with --count=N or --count=auto)\n",
       Tree{{".1.in", ".1.in\n"}, {".1.ans", ".1.ans\n"}, {".info", ""}}},
      {"given a count, an undo removes a torn manifest with the pairs back",
       {".1.in", ".1.out"},
       {{".info", ""}},
       "",
       0,
       {"-u", "--resume", "--count=auto"},
       "",
       0,
       "",
       Tree{{"1.in", ".1.in\n"}, {"1.ans", ".1.out\n"}}},
      {"an undo resumed where nothing is converted has nothing left to do",
       pairs(1),
       {},
       "",
       0,
       {"-u", "--resume"},
       "",
       0,
       "",
       Tree{{"1.in", "1.in\n"}, {"1.ans", "1.ans\n"}}},
      {"a byte-order mark before the count",
       pairs(1),
       {},
       "",
       0,
       {},
       "\xEF\xBB\xBF"
       "1",
       2,
       "pairconv: no count on standard input (expected a whole number, found a UTF-8 "
       "byte-order mark before it; save the input without one)\n",
       Tree{{"1.in", "1.in\n"}, {"1.ans", "1.ans\n"}}},
      {"a count out of range",
       pairs(1),
       {},
       "",
       0,
       {},
       "2147483648",
       2,
       "pairconv: the count on standard input is out of range (-2147483648 to 2147483647)\n",
       Tree{{"1.in", "1.in\n"}, {"1.ans", "1.ans\n"}}},
      {"counting refuses a gap",
       {"1.in", "1.ans", "3.in", "3.ans"},
       {},
       "",
       0,
       {"--count=auto"},
       "",
       2,
       "pairconv: cannot count pairs: pairs 1 to 1 are complete, but '3.in' lies beyond them "
       "(--count=1 converts pairs 1 to 1 and leaves it)\n",
       Tree{{"1.in", "1.in\n"}, {"1.ans", "1.ans\n"}, {"3.in", "3.in\n"}, {"3.ans", "3.ans\n"}}},
      {"counting names a half-converted set",
       {".1.in", "1.ans"},
       {},
       "",
       0,
       {"--count=auto"},
       "",
       2,
       "pairconv: cannot count pairs: '1.in' is missing, but '1.ans' is present; '.1.in' is "
       "converted already (to finish an interrupted run, add --resume)\n",
       Tree{{".1.in", ".1.in\n"}, {"1.ans", "1.ans\n"}}},
      {"counting a set a finished run converted says it is done",
       {".1.in", ".1.out"},
       {{".info", "1\n1000\n"}},
       "",
       0,
       {"--count=auto"},
       "",
       2,
       "pairconv: no pairs to count: '1.in' is missing; '.1.in' is converted already, and "
       ".info says how many: the set is done\n",
       Tree{{".1.in", ".1.in\n"}, {".1.out", ".1.out\n"}, {".info", "1\n1000\n"}}},
      {"undoing a set a finished undo left says there is nothing to undo",
       {"1.in", "1.ans"},
       {},
       "",
       0,
       {"-u", "--count=auto"},
       "",
       2,
       "pairconv: no pairs to count: '.1.in' is missing; '1.in' is not converted, and no .info "
       "is left: there is nothing to undo\n",
       Tree{{"1.in", "1.in\n"}, {"1.ans", "1.ans\n"}}},
      {"resuming finishes it",
       {".1.in", "1.ans"},
       {},
       "",
       0,
       {"--resume", "--count=auto"},
       "",
       0,
       "",
       Tree{{".1.in", ".1.in\n"}, {".1.out", "1.ans\n"}, {".info", "1\n1000\n"}}},
      {"an undo removes the manifest it covered",
       {".1.in", ".1.out"},
       {{".info", "1\n1000\n"}},
       "",
       0,
       {"-u"},
       "",
       0,
       "",
       Tree{{"1.in", ".1.in\n"}, {"1.ans", ".1.out\n"}}},
      {"an undo of fewer pairs keeps it",
       {".1.in", ".1.out", ".2.in", ".2.out"},
       {{".info", "2\n1000\n"}},
       "",
       0,
       {"-u", "-c", "1"},
       "",
       0,
       "",
       Tree{{"1.in", ".1.in\n"},
            {"1.ans", ".1.out\n"},
            {".2.in", ".2.in\n"},
            {".2.out", ".2.out\n"},
            {".info", "2\n1000\n"}}},
      {"a failed undo leaves it",
       {".1.in"},
       {{".info", "1\n1000\n"}},
       "",
       0,
       {"-u"},
       "",
       1,
       "pairconv: cannot rename '.1.out' to '1.ans': No such file or directory\n"
       "pairconv: '.info' is kept, though no converted file is left for it to record; remove "
       "it by hand once the missing files are not to come back\n",
       Tree{{"1.in", ".1.in\n"}, {".info", "1\n1000\n"}}},
      {"an undo without a manifest",
       {".1.in", ".1.out"},
       {},
       "",
       0,
       {"-u"},
       "",
       2,
       "pairconv: cannot read '.info': No such file or directory (give the count with "
       "--count=N or --count=auto)\n",
       Tree{{".1.in", ".1.in\n"}, {".1.out", ".1.out\n"}}},
      {"an undo with a malformed manifest",
       {".1.in", ".1.out"},
       {{".info", "1\n999\n"}},
       "",
       0,
       {"-u"},
       "",
       2,
       "pairconv: '.info' is not a manifest (expected the count and 1000 on two lines; give the "
       "count with --count=N or --count=auto)\n",
       Tree{{".1.in", ".1.in\n"}, {".1.out", ".1.out\n"}, {".info", "1\n999\n"}}},
      {"a manifest that cannot be removed",
       {".1.in", ".1.out"},
       {{".info", "1\n1000\n"}},
       "unlink .info",
       EACCES,
       {"-u"},
       "",
       1,
       "pairconv: cannot remove '.info': Permission denied\n",
       Tree{{"1.in", ".1.in\n"}, {"1.ans", ".1.out\n"}, {".info", "1\n1000\n"}}},
  };
  for (const Situation& s : situations) {
    Outcome runs[2];
    Tree before;
    for (const bool dry_run : {false, true}) {
      FakeDisk disk(s.files);
      disk.add(s.extra);
      before = disk.tree();
      disk.changes_nothing = dry_run;
      disk.before = [&](const std::string& call) { return call == s.failing_call ? s.failure : 0; };
      std::vector<std::string> arguments = s.arguments;
      arguments.insert(arguments.begin(), dry_run ? "-n" : "-v");
      runs[dry_run] = run_on(disk, arguments, s.standard_input);
      EXPECT_EQ(disk.tree(), dry_run ? before : s.after) << s.name << (dry_run ? " (-n)" : "");
    }
    EXPECT_EQ(runs[0].status, s.status) << s.name;
    EXPECT_EQ(runs[0].err, s.err) << s.name;
    EXPECT_EQ(runs[1].status, runs[0].status) << s.name;
    EXPECT_EQ(runs[1].err, runs[0].err) << s.name;
    EXPECT_EQ(runs[1].out, as_foreseen(runs[0].out)) << s.name;
  }
}

TEST(Run, ListsWhatItDidAndWhatItKept) {
  FakeDisk disk({".1.in", ".1.out", ".2.in", ".2.out"});
  disk.add(".info", "2\n1000\n");
  EXPECT_EQ(run_on(disk, {"-v", "-u", "-c", "1"}).out,
            "'.1.in' -> '1.in'\n'.1.out' -> '1.ans'\nkept '.info' (it records 2 pairs)\n");
  FakeDisk resumed({".1.in", "1.ans"});
  EXPECT_EQ(run_on(resumed, {"-v", "--resume", "-c", "1"}).out,
            "'1.in' -> '.1.in' (already in place)\n'1.ans' -> '.1.out'\nwrote '.info' (1, 1000)\n");
}

TEST(Run, ADirectoryHeldByAnotherRunIsLeftAlone) {
  FakeDisk held(pairs(1));
  held.claim = {.outcome = DirectoryClaim::Outcome::kHeldElsewhere, .holder = 4242};
  const Outcome refused = run_on(held, {"-C", "tests/a", "-c", "1"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "pairconv: another pairconv is working in 'tests/a' (process 4242); nothing was "
            "changed\n");
  EXPECT_THAT(held.calls, ::testing::ElementsAre("enter tests/a"));

  FakeDisk starved(pairs(1));
  starved.claim = {.outcome = DirectoryClaim::Outcome::kFailed, .error = EMFILE};
  const Outcome refused_for_want = run_on(starved, {"-c", "1"});
  EXPECT_EQ(refused_for_want.status, 2);
  EXPECT_EQ(refused_for_want.err,
            "pairconv: cannot lock '.' against other runs (Too many open files); nothing was "
            "changed\n");
  EXPECT_EQ(starved.tree(), (Tree{{"1.in", "1.in\n"}, {"1.ans", "1.ans\n"}}));

  FakeDisk unlockable(pairs(1));
  unlockable.claim = {.outcome = DirectoryClaim::Outcome::kUnsupported, .error = EBADF};
  const Outcome unlocked = run_on(unlockable, {"-v", "-c", "1"});
  EXPECT_EQ(unlocked.status, 0);
  EXPECT_EQ(unlocked.err,
            "pairconv: cannot lock '.' against other runs (Bad file descriptor); going on "
            "without the lock\n");
  FakeDisk quiet(pairs(1));
  quiet.claim = unlockable.claim;
  EXPECT_EQ(run_on(quiet, {"-c", "1"}).err, "") << "said under -v only";

  // A directory this user may write but not read (mode 0311) cannot be
  // claimed either; that is said always, as the user can change it.
  FakeDisk unreadable(pairs(1));
  unreadable.claim = {.outcome = DirectoryClaim::Outcome::kUnsupported, .error = EACCES};
  const Outcome warned = run_on(unreadable, {"-c", "1"});
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(warned.err,
            "pairconv: cannot lock '.' against other runs (Permission denied); going on "
            "without the lock\n");
}

// The largest count in a directory of three pairs ends at once, for a real
// run, a dry run and an undo alike: the first missing pairs are named, then
// one line tells the rest; the status and the manifest are as before.
TEST(Run, ACountFarBeyondThePairsIsToldInABoundedReport) {
  const std::string rest =
      "pairconv: pairs 14 to 2,147,483,647 are not here (4,294,967,268 renames not done)\n";
  for (const char* mode : {"-v", "-n"}) {
    FakeDisk disk(pairs(3));
    const Outcome outcome = run_on(disk, {mode, "-c", "2147483647"});
    EXPECT_EQ(outcome.status, 1) << mode;
    EXPECT_TRUE(outcome.err.ends_with(rest)) << mode;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2 * kMissingPairsNamed + 1)
        << mode;
    EXPECT_THAT(outcome.err, ::testing::HasSubstr("cannot rename '13.ans' to '.13.out'")) << mode;
  }
  FakeDisk converted({".1.in", ".1.out", ".2.in", ".2.out", ".3.in", ".3.out"});
  converted.add(".info", "2147483647\n1000\n");
  const Outcome undone = run_on(converted, {"-u"});
  EXPECT_EQ(undone.status, 1);
  EXPECT_TRUE(undone.err.ends_with(rest));
  EXPECT_EQ(converted.tree().at(".info"), "2147483647\n1000\n") << "kept, as after any failure";
}

// Someone at a terminal is told that pairconv waits for the count, once;
// a count from a pipe or a file, or from --count, is read without a word.
TEST(Run, SaysOnceThatItWaitsForACountTypedAtATerminal) {
  const std::string waiting =
      "pairconv: reading the count from standard input (a whole number, then Enter)\n";
  FakeDisk typed(pairs(1));
  EXPECT_EQ(run_on(typed, {}, "1\n", nullptr, true).err, waiting);
  FakeDisk given(pairs(1));
  EXPECT_EQ(run_on(given, {"-c", "1"}, "", nullptr, true).err, "");
  FakeDisk piped(pairs(1));
  EXPECT_EQ(run_on(piped, {}, "1\n").err, "");
}

// A request to stop lets the rename in progress finish, then the run says
// how far it got and how to go on, writes no manifest, and ends 128 + N.
// Until the count is known, a request ends the process at once: the run
// hands the system that choice before anything else.
TEST(Run, ARequestToStopEndsThePassAfterTheRenameInProgress) {
  FakeDisk disk(pairs(2));
  StopRequestsForTests requests;
  requests.checks_before_request = 3;  // stops before the fourth rename
  const Outcome stopped = run_on(disk, {"-C", "my tests", "-c", "2"}, "", &requests);
  EXPECT_EQ(stopped.status, 130);
  EXPECT_EQ(stopped.err,
            "pairconv: interrupted after 3 of 4 renames; to finish: pairconv -C 'my tests' "
            "--resume --count=2; to roll back: pairconv -C 'my tests' --undo --resume "
            "--count=2\n");
  EXPECT_EQ(
      disk.tree(),
      (Tree{
          {".1.in", "1.in\n"}, {".1.out", "1.ans\n"}, {".2.in", "2.in\n"}, {"2.ans", "2.ans\n"}}));
  EXPECT_THAT(requests.calls, ::testing::ElementsAre("stop at once", "stop after current rename"));
}

}  // namespace
}  // namespace pairconv
