// The options, through the built program on real files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "program_harness.h"

namespace pairconv::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Each test fills a fresh temporary directory, in most cases with numbered pairs, runs the built
// program there and checks exit status, messages and the files left behind. Every run is a process
// of its own, so an undo knows of the conversion before it only through the files on disk. Where
// nothing may change, the tree is read before the run and compared after it. Status 1 goes with a
// run that went through but could not make some rename, status 2 with one refused before it
// changed a file.
TEST(CommandLine, HelpListsEveryOptionAndTouchesNothing) {
  TempDir dir;
  make_pairs(dir.path(), 2);
  const Tree before = read_tree(dir.path());
  // The 2 would be a usable count for the two pairs, so help that went on to convert would show in
  // the tree.
  const RunResult result = run_pairconv(dir.path(), {"--help"}, {.standard_input = "2"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_THAT(result.out, StartsWith("Usage: pairconv [OPTION]... [DIR]...\n"));
  for (const char* option :
       {"-c, --count=N", "--count=auto", "-C, --directory=DIR", "-n, --dry-run", "-u, --undo",
        "-v, --verbose", "-j, --jobs=N", "--no-progress", "-h, --help", "-V, --version",
        "standard input", "Exit status"}) {
    EXPECT_THAT(result.out, HasSubstr(option));
  }
  EXPECT_EQ(read_tree(dir.path()), before);
}

TEST(CommandLine, VersionComesFromTheProject) {
  TempDir dir;
  const RunResult result = run_pairconv(dir.path(), {"-V"});
  EXPECT_EQ(result.status, 0);
  // The macro must be a string literal, since it is joined to its neighbours at compile time.
  EXPECT_THAT(result.out, StartsWith("pairconv " PAIRCONV_VERSION "\nCopyright (c) 2026 "));
  EXPECT_THAT(result.out, HasSubstr("\nLicense: MIT"));
}

TEST(CommandLine, ArgumentErrorsNameTheProblemAndTouchNothing) {
  const struct {
    std::vector<std::string> arguments;
    // Matched as a prefix of standard error, and not always one line: the invalid counts run on
    // into the hint below. '1O' ends in a letter, while -2147483649 is a well-formed number, one
    // below the lowest 32-bit integer, and so gets a message of its own.
    std::string first_line;
  } cases[] = {
      {{"--bogus"}, "pairconv: unrecognized option '--bogus'"},
      {{"-x"}, "pairconv: invalid option -- 'x'"},
      {{"-c"}, "pairconv: option requires an argument -- 'c'"},
      {{"--directory"}, "pairconv: option '--directory' requires an argument"},
      {{"-n", "-j", "0"}, "pairconv: invalid number of jobs '0' (1 to 256)"},
      {{"--count=abc"}, "pairconv: invalid count 'abc'\nTry 'pairconv --help'"},
      {{"-c", "1O"}, "pairconv: invalid count '1O'\nTry 'pairconv --help'"},
      {{"-c", "-2147483649"}, "pairconv: count '-2147483649' is out of range"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    make_pairs(dir.path(), 2);
    const Tree before = read_tree(dir.path());
    const RunResult result = run_pairconv(dir.path(), c.arguments, {.standard_input = "2"});
    EXPECT_EQ(result.status, 2) << c.first_line;
    EXPECT_THAT(result.err, StartsWith(c.first_line)) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(read_tree(dir.path()), before) << c.first_line;
  }
}

TEST(CommandLine, DryRunChangesNothingAndPredictsTheRealRun) {
  // Every directory starts with 4 pairs. A count of 6 therefore asks for pairs 5 and 6, which are
  // not there; the middle case lacks the source 2.ans and has the target .3.in taken.
  const struct {
    const char* name;
    int count;
    const char* missing;  // a file removed first, or ""
    const char* blocker;  // a target that already exists, or ""
  } cases[] = {
      {"complete", 4, "", ""},
      {"missing and blocked", 4, "2.ans", ".3.in"},
      {"beyond the files", 6, "", ""},
  };
  for (const auto& c : cases) {
    TempDir dry;
    TempDir real;
    // Both directories need the same preparation, or the dry run in one could not foretell the
    // real run in the other.
    for (const TempDir* dir : {&dry, &real}) {
      make_pairs(dir->path(), 4);
      // An earlier manifest with another count, 9, so the count told below must come from this
      // run.
      write_file(dir->path() / ".info", "9\n1000\n");
      if (*c.missing) {
        fs::remove(dir->path() / c.missing);
      }
      if (*c.blocker) {
        write_file(dir->path() / c.blocker, "already here\n");
      }
    }
    const std::string count = std::to_string(c.count);
    const RunResult done =
        expect_dry_run_foretells(dry.path(), real.path(), {}, {.standard_input = count}, c.name)
            .done;
    // Pair 1 is whole in every case, so these two renames are due each time, the input before its
    // answer.
    EXPECT_THAT(done.out, HasSubstr("'1.in' -> '.1.in'\n'1.ans' -> '.1.out'\n"));
    // The manifest takes the count asked for, not the pairs found: 6 in the last case, though only
    // 4 are there.
    EXPECT_THAT(done.out, HasSubstr("wrote '.info' (" + count + ", 1000)\n"));
  }
}

TEST(CommandLine, DirectoryOptionWorksThereAndNamesFilesFromHere) {
  TempDir here;
  fs::create_directory(here / "data");
  make_pairs(here / "data", 3);
  fs::remove(here / "data" / "2.in");
  const RunResult result = run_pairconv(here.path(), {"-C", "data"}, {.standard_input = "3"});
  EXPECT_EQ(result.status, 1);
  const std::string sub = target_is_windows() ? "data\\" : "data/";
  // The system's reason follows the colon and differs between platforms, so the match stops before
  // it.
  EXPECT_THAT(result.err,
              StartsWith("pairconv: cannot rename '" + sub + "2.in' to '" + sub + ".2.in': "));
  // The failure at pair 2 stops neither pair 3 nor the manifest, which still says 3.
  EXPECT_EQ(read_file(here / "data" / ".info"), expected_manifest(3));
  EXPECT_TRUE(fs::exists(here / "data" / ".3.out"));
  // The manifest belongs in the directory worked in, not in the one the program was started from.
  EXPECT_EQ(read_tree(here.path()).count(".info"), 0u);

  const RunResult missing =
      run_pairconv(here.path(), {"--directory=nowhere"}, {.standard_input = "3"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_THAT(missing.err, StartsWith("pairconv: cannot change to directory 'nowhere': "));
}

TEST(CommandLine, CountOptionTakesThePlaceOfStandardInput) {
  TempDir dir;
  make_pairs(dir.path(), 3);
  // Standard input holds no valid count, so success shows that the option's 2 was used; pair 3
  // lies above it and stays.
  const RunResult result = run_pairconv(dir.path(), {"--count", "2"}, {.standard_input = "abc"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(dir / ".info"), expected_manifest(2));
  EXPECT_TRUE(fs::exists(dir / "3.in"));
}

TEST(CommandLine, AutoCountConvertsCompletePairsAndRefusesAGap) {
  TempDir complete;
  make_pairs(complete.path(), 4);
  write_file(complete / "notes.txt", "not data\n");
  const RunResult counted = run_pairconv(complete.path(), {"--count=auto"});
  EXPECT_EQ(counted.status, 0) << counted.err;
  EXPECT_EQ(read_file(complete / ".info"), expected_manifest(4));
  EXPECT_TRUE(fs::exists(complete / ".4.out"));

  TempDir gap;
  make_pairs(gap.path(), 4);
  // With both files of pair 3 gone, stopping at 2 would silently leave pair 4 behind. The run is
  // refused instead, naming 4.in as the file past the gap.
  fs::remove(gap / "3.in");
  fs::remove(gap / "3.ans");
  const Tree before = read_tree(gap.path());
  const RunResult refused = run_pairconv(gap.path(), {"-c", "auto"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_THAT(refused.err, HasSubstr("'4.in'"));
  EXPECT_EQ(read_tree(gap.path()), before);

  TempDir empty;
  const RunResult nothing = run_pairconv(empty.path(), {"--count=auto"});
  EXPECT_EQ(nothing.status, 2);
  EXPECT_THAT(nothing.err, StartsWith("pairconv: no pairs to count"));
  EXPECT_TRUE(read_tree(empty.path()).empty());
}

TEST(CommandLine, UndoGivesBackTheOriginalTree) {
  TempDir dir;
  make_pairs(dir.path(), 11);
  // Outside the count of 11, so both the conversion and the undo must leave it alone.
  write_file(dir / "12.in", "above the count\n");
  const Tree original = read_tree(dir.path());
  ASSERT_EQ(run_pairconv(dir.path(), {}, {.standard_input = "11"}).status, 0);
  const RunResult undone = run_pairconv(dir.path(), {"--undo"});
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(undone.out, "");
  // The original tree had no manifest, so equality also requires the undo to have removed it.
  EXPECT_EQ(read_tree(dir.path()), original);
}

TEST(CommandLine, UndoWithACountNeedsNoManifest) {
  TempDir dir;
  make_pairs(dir.path(), 2);
  const Tree original = read_tree(dir.path());
  ASSERT_EQ(run_pairconv(dir.path(), {"-c", "2"}).status, 0);
  // Without the manifest, the count can come only from the option.
  std::filesystem::remove(dir / ".info");
  const RunResult undone = run_pairconv(dir.path(), {"--undo", "--count=2"});
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(read_tree(dir.path()), original);
}

TEST(CommandLine, UndoKeepsTheManifestUntilEveryFileIsBack) {
  TempDir dir;
  make_pairs(dir.path(), 3);
  ASSERT_EQ(run_pairconv(dir.path(), {}, {.standard_input = "3"}).status, 0);
  // Takes the name .2.out has to go back to, so that one rename of the undo must fail.
  write_file(dir / "2.ans", "made since\n");
  const RunResult partial = run_pairconv(dir.path(), {"-u"});
  EXPECT_EQ(partial.status, 1);
  EXPECT_THAT(partial.err, StartsWith("pairconv: cannot rename '.2.out' to '2.ans': "));
  // Kept with its count, so that a later undo can still read how many pairs to bring back.
  EXPECT_EQ(read_file(dir / ".info"), expected_manifest(3));
  EXPECT_EQ(read_file(dir / "2.ans"), "made since\n");
  EXPECT_TRUE(fs::exists(dir / ".2.out"));
  EXPECT_TRUE(fs::exists(dir / "3.ans"));
}

TEST(CommandLine, UndoWithoutAReadableManifestTouchesNothing) {
  // Begins as a valid manifest for 3 pairs; only the 100 newlines after it make it one to refuse.
  const std::string padded = "3\n1000\n" + std::string(100, '\n');  // longer than it reads
  for (const std::string& manifest :
       {std::string(), std::string("3\n"), std::string("three\n1000\n"),
        std::string("3\n1000\nmore\n"), padded}) {
    TempDir dir;
    make_pairs(dir.path(), 3);
    ASSERT_EQ(run_pairconv(dir.path(), {}, {.standard_input = "3"}).status, 0);
    // Replaced after a real conversion, so there are files an undo acting on a bad manifest would
    // move.
    write_file(dir / ".info", manifest);
    const Tree before = read_tree(dir.path());
    const RunResult result = run_pairconv(dir.path(), {"--undo"});
    EXPECT_EQ(result.status, 2) << manifest;
    EXPECT_THAT(result.err, StartsWith("pairconv: '.info' is not a manifest")) << manifest;
    EXPECT_EQ(read_tree(dir.path()), before) << manifest;
  }
  // Never converted, so there is no manifest at all, which is told apart from one that cannot be
  // understood.
  TempDir bare;
  make_pairs(bare.path(), 1);
  const RunResult missing = run_pairconv(bare.path(), {"-u"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_THAT(missing.err, StartsWith("pairconv: cannot read '.info': "));
}

}  // namespace
}  // namespace pairconv::testing
