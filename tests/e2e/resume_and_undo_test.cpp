// Going on after an interrupted run (--resume in both directions), what an
// undo does with the manifest, and output that closes or mixes under a run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "program_harness.h"

namespace pairconv::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The lines of `text`, each without its LF or CR LF end.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Only text ended by LF counts as a line: "a\nb" gives just "a", and empty text gives no lines
  // at all. The size checks below therefore count finished messages.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
    if (lines.back().ends_with('\r')) {
      lines.back().pop_back();
    }
  }
  return lines;
}

// Runs the program under test in `dir` through bash, followed by `tail`
// (options, redirections, a pipe); returns pairconv's own exit status.
int run_in_shell(const fs::path& dir, const std::string& tail) {
  // The second "bash" becomes $0, so "$@" holds exactly the program's words. `tail` is pasted in
  // as shell source, which is what lets it redirect or pipe, so a caller must quote any path in
  // it. PIPESTATUS[0] is the first command of the pipeline; a plain exit would hand back the
  // status of the last one, such as head.
  std::vector<std::string> words = {"bash", "-c", "\"$@\" " + tail + "; exit ${PIPESTATUS[0]}",
                                    "bash"};
  const std::vector<std::string> program = pairconv_command();
  // The command can be more than one word (a loader and the build it runs), so all of them are
  // passed on.
  words.insert(words.end(), program.begin(), program.end());
  return wait_for(start_command(dir, words)).status;
}

// Every state a file of an interrupted pass can be in, for either direction:
// pair 1 still to do, pair 2 done, pair 3 caught between link and unlink
// (one file under both names) for its input and still to do for its answer,
// pair 4 in conflict (two different files) and missing (neither name).
void make_half_done(const fs::path& dir, bool converted_is_source) {
  // Gives a file's name on the side the pass renames from (`source`) or to. When finishing, the
  // source of pair 1's input is "1.in" and its target ".1.in"; with converted_is_source the two
  // swap, so one set of steps builds both trees.
  const auto name = [&](int pair, bool input, bool source) {
    const std::string n = std::to_string(pair);
    const bool converted = source == converted_is_source;
    return converted ? "." + n + (input ? ".in" : ".out") : n + (input ? ".in" : ".ans");
  };
  for (int pair = 1; pair <= 4; ++pair) {
    const std::string n = std::to_string(pair);
    const bool at_target = pair == 2;
    // The contents follow the unconverted name whatever name the file is written under, so a moved
    // file can be traced to where it began.
    write_file(dir / name(pair, true, !at_target), data_contents(n + ".in"));
    if (pair != 4) {
      write_file(dir / name(pair, false, !at_target), data_contents(n + ".ans"));
    }
  }
  // Needs the source that the loop has just written. Both names now lead to one file, so dropping
  // the old name loses nothing, and the run is expected to list this as an ordinary rename.
  fs::create_hard_link(dir / name(3, true, true), dir / name(3, true, false));
  // Different contents under the target name make this a real conflict: the run must leave both
  // files as they are, which `after` checks.
  write_file(dir / name(4, true, false), "another file\n");
}

TEST(Resume, EachStateOnDiskIsTakenFromWhereItStandsInBothDirections) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    bool converted_is_source;
    std::vector<std::string> listing;  // what -v lists before the manifest line
    // Empty when the run writes no manifest, as in the undo.
    std::string manifest_line;
    // Only the start is compared; the reason that follows the colon is left open.
    std::vector<std::string> failures;  // the start of each message
    Tree after;
  } cases[] = {
      {"finishing",
       {"--resume", "-c", "4"},
       false,
       {"'1.in' -> '.1.in'", "'1.ans' -> '.1.out'", "'2.in' -> '.2.in' (already in place)",
        "'2.ans' -> '.2.out' (already in place)", "'3.in' -> '.3.in'", "'3.ans' -> '.3.out'"},
       "'.info' (4, 1000)",
       {"pairconv: cannot rename '4.in' to '.4.in': ",
        "pairconv: cannot rename '4.ans' to '.4.out': "},
       {{".1.in", data_contents("1.in")},
        {".1.out", data_contents("1.ans")},
        {".2.in", data_contents("2.in")},
        {".2.out", data_contents("2.ans")},
        {".3.in", data_contents("3.in")},
        {".3.out", data_contents("3.ans")},
        {"4.in", data_contents("4.in")},
        {".4.in", "another file\n"},
        {".info", expected_manifest(4)}}},
      {"rolling back",
       {"--undo", "--resume", "-c", "4"},
       true,
       {"'.1.in' -> '1.in'", "'.1.out' -> '1.ans'", "'.2.in' -> '2.in' (already in place)",
        "'.2.out' -> '2.ans' (already in place)", "'.3.in' -> '3.in'", "'.3.out' -> '3.ans'"},
       "",
       {"pairconv: cannot rename '.4.in' to '4.in': ",
        "pairconv: cannot rename '.4.out' to '4.ans': "},
       {{"1.in", data_contents("1.in")},
        {"1.ans", data_contents("1.ans")},
        {"2.in", data_contents("2.in")},
        {"2.ans", data_contents("2.ans")},
        {"3.in", data_contents("3.in")},
        {"3.ans", data_contents("3.ans")},
        {".4.in", data_contents("4.in")},
        {"4.in", "another file\n"}}},
  };
  for (const auto& c : cases) {
    TempDir dry;
    TempDir real;
    make_half_done(dry.path(), c.converted_is_source);
    make_half_done(real.path(), c.converted_is_source);
    // The arguments hold no -v because the helper adds it to the real run, whose listing is
    // compared below.
    const RunResult done =
        expect_dry_run_foretells(dry.path(), real.path(), c.arguments, {}, c.name).done;

    // Pair 4 makes the status 1, yet the other six files still end up in place.
    EXPECT_EQ(done.status, 1) << c.name;
    EXPECT_EQ(read_tree(real.path()), c.after) << c.name;
    const std::vector<std::string> errors = lines_of(done.err);
    // Must stop the test on a mismatch, since the loop below indexes c.failures by the number of
    // errors.
    ASSERT_EQ(errors.size(), c.failures.size()) << c.name << ": " << done.err;
    for (std::size_t i = 0; i < errors.size(); ++i) {
      EXPECT_THAT(errors[i], StartsWith(c.failures[i])) << c.name;
    }
    std::vector<std::string> listing = c.listing;
    // The manifest is expected for all 4 pairs even though the renames of pair 4 failed.
    if (!c.manifest_line.empty()) {
      listing.push_back("wrote " + c.manifest_line);
    }
    EXPECT_EQ(lines_of(done.out), listing) << c.name;
  }
}

TEST(Resume, WithoutItASecondRunStillReportsEveryRename) {
  TempDir dir;
  make_pairs(dir.path(), 2);
  ASSERT_EQ(run_pairconv(dir.path(), {"-c", "2"}).status, 0);
  const RunResult again = run_pairconv(dir.path(), {"-c", "2"});
  EXPECT_EQ(again.status, 1);
  // Two pairs of two files each: every one of the four renames fails, as the old names are gone.
  EXPECT_EQ(lines_of(again.err).size(), 4u);
  const RunResult resumed = run_pairconv(dir.path(), {"-c", "2", "--resume"});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(resumed.err, "");
}

TEST(Resume, AutoCountReadsAHalfDoneSetAndPlainAutoCountSaysWhatItSees) {
  TempDir dir;
  make_pairs(dir.path(), 6);
  ASSERT_EQ(run_pairconv(dir.path(), {"-c", "3"}).status, 0);
  // Without its manifest the set looks like a run that stopped before writing it: pairs 1 to 3
  // converted, pair 4 split, pairs 5 and 6 untouched. With --resume the count must still come out
  // as 6.
  fs::remove(dir / ".info");
  fs::rename(dir / "4.in", dir / ".4.in");  // stopped inside pair 4
  const Tree half = read_tree(dir.path());

  const RunResult plain = run_pairconv(dir.path(), {"--count=auto"});
  EXPECT_EQ(plain.status, 2);
  EXPECT_EQ(plain.err,
            "pairconv: cannot count pairs: '1.in' is missing, but '4.ans' is present; '.1.in' is "
            "converted already (to finish an interrupted run, add --resume)\n");
  const RunResult plain_undo = run_pairconv(dir.path(), {"-u", "--count=auto"});
  EXPECT_EQ(plain_undo.status, 2);
  EXPECT_THAT(plain_undo.err, HasSubstr("pairs 1 to 3 are complete, but '.4.in' lies beyond them"));
  // Neither refused count may have touched a file.
  EXPECT_EQ(read_tree(dir.path()), half);

  const RunResult resumed = run_pairconv(dir.path(), {"--resume", "--count=auto"});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(read_file(dir / ".info"), expected_manifest(6));
  EXPECT_TRUE(fs::exists(dir / ".6.out"));
}

TEST(Undo, RemovesTheManifestOnlyWhenItCoveredWhatTheManifestRecords) {
  TempDir dir;
  make_pairs(dir.path(), 9);
  const Tree original = read_tree(dir.path());
  ASSERT_EQ(run_pairconv(dir.path(), {"-c", "9"}).status, 0);

  const RunResult part = run_pairconv(dir.path(), {"-u", "-c", "3", "-v"});
  EXPECT_EQ(part.status, 0) << part.err;
  EXPECT_THAT(part.out, HasSubstr("kept '.info' (it records 9 pairs)\n"));
  EXPECT_EQ(read_file(dir / ".info"), expected_manifest(9));

  // Pairs 1 to 3 are already back under their old names, so --resume is needed to pass over them.
  // A count of 9 covers all that the manifest records, so this time it is removed.
  const RunResult rest = run_pairconv(dir.path(), {"-u", "--resume", "-c", "9", "-v"});
  EXPECT_EQ(rest.status, 0) << rest.err;
  EXPECT_THAT(rest.out, HasSubstr("removed '.info'\n"));
  EXPECT_EQ(read_tree(dir.path()), original);

  // With no count given, the undo looks to '.info' for it, and the run before has just removed
  // that.
  const RunResult missing = run_pairconv(dir.path(), {"-u"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_THAT(missing.err, StartsWith("pairconv: cannot read '.info': "));
  EXPECT_THAT(missing.err, HasSubstr(" (give the count with --count=N or --count=auto)\n"));
}

TEST(Undo, AManifestThatIsNotARegularFileIsRefusedAtOnce) {
  SKIP_ON_WINDOWS("makes a FIFO");
  TempDir dir;
  make_pairs(dir.path(), 1);
  ASSERT_EQ(::mkfifo((dir / ".info").c_str(), 0644), 0);
  // Opened so that it could block, the FIFO without a writer would hold the
  // run until the test's time-out.
  const RunResult result = run_pairconv(dir.path(), {"-u"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "pairconv: '.info' is not a regular file, so it cannot be a manifest\n");
  EXPECT_TRUE(fs::exists(dir / "1.in"));
}

TEST(Output, AClosedPipeStopsTheListingButNotTheWork) {
  constexpr int kPairs = 3;
  for (const char* option : {"-v", "-n"}) {
    TempDir dir;
    make_pairs(dir.path(), kPairs);
    const Tree before = read_tree(dir.path());
    const fs::path beside = dir.path().parent_path() / dir.path().filename();
    const std::string fifo = beside.string() + ".fifo";
    const std::string err = beside.string() + ".err";
    // Standard output is a pipe whose reader is gone before the program
    // starts (a FIFO opened for writing while a reader held it, which then
    // let go): its first write fails, whatever the machine's speed.
    const std::string script = "mkfifo '" + fifo + "' && exec 5<>'" + fifo + "' 6>'" + fifo +
                               "' && exec 5<&- && rm '" + fifo + "' && \"$@\" " + option + " -c " +
                               std::to_string(kPairs) + " 2>'" + err + "' >&6";
    std::vector<std::string> words = {"bash", "-c", script, "bash"};
    const std::vector<std::string> program = pairconv_command();
    words.insert(words.end(), program.begin(), program.end());
    const int status = wait_for(start_command(dir.path(), words)).status;
    const std::string messages = read_file(err);
    fs::remove(err);
    EXPECT_EQ(status, 1) << option;
    EXPECT_THAT(messages, StartsWith("pairconv: write error: ")) << option;
    EXPECT_EQ(lines_of(messages).size(), 1u) << messages;
    if (std::string(option) == "-v") {
      EXPECT_EQ(read_tree(dir.path()), converted_tree(kPairs));
    } else {
      EXPECT_EQ(read_tree(dir.path()), before);
    }
  }
}

// Started with standard output closed, the run does its work; a listing
// that goes nowhere is said to be lost, as GNU tools say it, and only then.
TEST(Output, AClosedStandardOutputLosesOnlyTheListingAndSaysSo) {
  SKIP_ON_WINDOWS("closes a descriptor with the shell");
  for (const char* options : {"-v -c 2", "-c 2"}) {
    TempDir dir;
    make_pairs(dir.path(), 2);
    const RunResult result = wait_for(start_command(
        dir.path(),
        {"sh", "-c", std::string("exec \"$0\" ") + options + " >&-", pairconv_command().front()}));
    const bool listing = std::string(options).starts_with("-v");
    EXPECT_EQ(result.status, listing ? 1 : 0) << options;
    EXPECT_EQ(result.err, listing ? "pairconv: write error: Bad file descriptor\n" : "") << options;
    EXPECT_EQ(read_tree(dir.path()), converted_tree(2)) << options;
  }
}

TEST(Output, MessagesAndListingShareOneLogInTheOrderThingsHappened) {
  TempDir dir;
  make_pairs(dir.path(), 3);
  fs::remove(dir / "2.in");
  // Both streams share one open file, so the log keeps the order of the writes. A listing held
  // back in a buffer while a message went out would show up here as lines out of place.
  const int status = run_in_shell(dir.path(), "-n -c 3 >log 2>&1");
  EXPECT_EQ(status, 1);
  const std::vector<std::string> log = lines_of(read_file(dir / "log"));
  // Six renames, one of them an error line in place of its listing line, and then the manifest
  // line. The count is asserted because the checks below index up to log[6].
  ASSERT_EQ(log.size(), 7u) << read_file(dir / "log");
  EXPECT_EQ(log[1], "'1.ans' -> '.1.out'");
  EXPECT_THAT(log[2], StartsWith("pairconv: cannot rename '2.in' to '.2.in': "));
  EXPECT_EQ(log[3], "'2.ans' -> '.2.out'");
  EXPECT_EQ(log[6], "would write '.info' (3, 1000)");
}

TEST(AutoCount, NamesInOtherLetterCaseCountWhereTheFilesystemIgnoresCase) {
  TempDir dir;
  for (const char* name : {"1.IN", "1.ANS", "2.in", "2.ans"}) {
    write_file(dir / name, std::string(name) + "\n");
  }
  const RunResult result = run_pairconv(dir.path(), {"--count=auto"});
  if (target_is_windows()) {
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(dir / ".info"), expected_manifest(2));
    EXPECT_EQ(read_file(dir / ".1.out"), "1.ANS\n");
  } else {
    // Here 1.in and 1.IN are different names: pair 1 is not there, and
    // the capitals are a set of one pair.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(
        result.err,
        "pairconv: cannot count pairs: '1.in' is missing, but '2.in' is present; '1.IN' and "
        "'1.ANS' begin a set named otherwise: to convert its pair, add --from=%d.IN,%d.ANS\n");
  }
}

}  // namespace
}  // namespace pairconv::testing
