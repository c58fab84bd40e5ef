#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "archive_recovery.h"
#include "not_utf8_names.h"
#include "recovery.h"

namespace pairconv {
namespace {

using testing::kNotUtf8;

TEST(QuoteForShell, EveryShellOfTheFamilyReadsTheWordBackOrNoneIsOffered) {
  const auto posix = ShellFamily::kPosix;
  const auto windows = ShellFamily::kWindows;
  const struct {
    const char* word;
    // kWindows covers cmd and PowerShell together, so a character special to just one of them is
    // enough to refuse a word: 50% is refused for the sake of cmd alone.
    ShellFamily family;
    // No value means that no quoting is offered, which differs from the two quote characters
    // expected for an empty word.
    std::optional<std::string> quoted;
  } cases[] = {
      {"data/set-1", posix, "data/set-1"},
      {"my tests", posix, "'my tests'"},
      {"it's", posix, "'it'\\''s'"},
      {"$HOME;rm", posix, "'$HOME;rm'"},
      {"", posix, "''"},
      {"data\\set-1", windows, "data\\set-1"},
      {"my tests", windows, "\"my tests\""},
      {"a&b^c'd(e)", windows, "\"a&b^c'd(e)\""},
      {"C:\\my tests\\", windows, "\"C:\\my tests\\\\\""},
      {"caf\xC3\xA9 \xE2\x80\x94 1", windows, "\"caf\xC3\xA9 \xE2\x80\x94 1\""},  // é, an em dash
      {"", windows, "\"\""},
      // cmd expands %CD% and !CD!, PowerShell $x, $(...) and `, inside double quotes.
      {"%CD%", windows, std::nullopt},
      {"50%", windows, std::nullopt},
      {"wow!", windows, std::nullopt},
      {"$(rm)", windows, std::nullopt},
      {"a`b", windows, std::nullopt},
      {"\xE2\x80\x9Cquoted\xE2\x80\x9D", windows, std::nullopt},  // PowerShell's “ and ”
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quote_for_shell(c.word, c.family), c.quoted) << c.word;
  }
}

TEST(QuoteForShell, ANameThatIsNotUtf8IsPrintedInPrintableAscii) {
  // The shared table brings each word together with its expected sh form; only the POSIX family is
  // asked about these names.
  for (const auto& c : kNotUtf8) {
    EXPECT_EQ(quote_for_shell(c.word, ShellFamily::kPosix), c.quoted) << c.word;
  }
  // UTF-8 keeps its form, line breaks and all.
  EXPECT_EQ(quote_for_shell("caf\xC3\xA9\n", ShellFamily::kPosix), "'caf\xC3\xA9\n'");
}

TEST(InterruptionMessage, NamesTheWayForwardAndTheWayBack) {
  const auto posix = ShellFamily::kPosix;
  const auto windows = ShellFamily::kWindows;
  // Without a value the commands carry no -C and are meant for the directory the user is already
  // in.
  const std::optional<std::string> here;
  const std::optional<int> no_manifest;
  // Counts in the prose have thousands separators, but those inside the commands are plain digits,
  // since --count has to read them back.
  const std::string stopped = "interrupted after 1,234 of 4,000 renames; ";
  // Each run was stopped after 1,234 of its 4,000 renames (a count of 2000).
  const struct {
    const char* name;
    std::optional<std::string> directory;
    // Finishing keeps the run's direction and rolling back reverses it: a conversion is rolled
    // back with --undo, an undo by a command without it. Both need --resume, because part of the
    // files already stand at their targets.
    bool undo;
    // A dry run gets no commands at all, only the remark that nothing was changed.
    bool dry_run;
    // The count in .info, which decides how an undo is rolled back. As long as last_pair_moved
    // does not exceed it, converting the recorded count restores everything: 6000 recorded and 617
    // moved gives --count=6000. If the undo went further, as with 4 recorded and 617 moved, one
    // command converts 617 pairs and a second one with 4 follows, so that .info ends up recording
    // 4 again.
    std::optional<int> recorded;
    // The highest pair moved: 1,234 renames at two per pair reach pair 617. It replaces the
    // recorded count when an undo had no .info, and 0 then means there is nothing to roll back,
    // however many renames were tried.
    int last_pair_moved;
    ShellFamily family;
    std::string message;
  } cases[] = {
      {"conversion", here, false, false, no_manifest, 617, posix,
       stopped + "to finish: pairconv --resume --count=2000; "
                 "to roll back: pairconv --undo --resume --count=2000"},
      {"in a directory", "my tests", false, false, no_manifest, 617, posix,
       stopped + "to finish: pairconv -C 'my tests' --resume --count=2000; "
                 "to roll back: pairconv -C 'my tests' --undo --resume --count=2000"},
      {"dry run", here, false, true, no_manifest, 0, posix, stopped + "nothing was changed"},
      {"undo of what .info records", here, true, false, 2000, 617, posix,
       stopped + "to finish: pairconv --undo --resume --count=2000; "
                 "to roll back: pairconv --resume --count=2000"},
      {"undo of fewer pairs than .info records", here, true, false, 6000, 617, posix,
       stopped + "to finish: pairconv --undo --resume --count=2000; "
                 "to roll back: pairconv --resume --count=6000"},
      {"undo that moved pairs beyond what .info records", here, true, false, 4, 617, posix,
       stopped + "to finish: pairconv --undo --resume --count=2000; "
                 "to roll back: pairconv --resume --count=617 && pairconv --resume --count=4"},
      // Pairs 1001 to 2000 were never converted: the roll-back must not convert them.
      {"undo of more pairs than were converted", here, true, false, 1000, 617, posix,
       stopped + "to finish: pairconv --undo --resume --count=2000; "
                 "to roll back: pairconv --resume --count=1000"},
      {"undo without .info", here, true, false, no_manifest, 617, posix,
       stopped + "to finish: pairconv --undo --resume --count=2000; "
                 "to roll back: pairconv --resume --count=617"},
      {"undo without .info that moved nothing", here, true, false, no_manifest, 0, posix,
       stopped + "to finish: pairconv --undo --resume --count=2000; nothing to roll back"},
      {"Windows", "C:\\my tests\\", false, false, no_manifest, 617, windows,
       stopped + "to finish: pairconv -C \"C:\\my tests\\\\\" --resume --count=2000; "
                 "to roll back: pairconv -C \"C:\\my tests\\\\\" --undo --resume --count=2000"},
      {"Windows, a name no quoting keeps", "%CD%", false, false, no_manifest, 617, windows,
       "interrupted after 1,234 of 4,000 renames; no quoting of \"%CD%\" is safe to paste into "
       "cmd or PowerShell, so run these in that directory; to finish: pairconv --resume "
       "--count=2000; to roll back: pairconv --undo --resume --count=2000"},
      {"a name no quoting keeps", "caf\xE9\n", false, false, no_manifest, 617, posix,
       "interrupted after 1,234 of 4,000 renames; no quoting of the directory's name is safe to "
       "paste into sh (it is not UTF-8 and ends in a line break), so run these in that "
       "directory; to finish: pairconv --resume --count=2000; to roll back: pairconv --undo "
       "--resume --count=2000"},
  };
  for (const auto& c : cases) {
    // The fields are filled by position: 2000 is the count of pairs and 1234 the renames tried.
    // Neighbours of the same type, such as undo and dry_run, could be swapped here without a
    // compile error.
    const StoppedRun run{c.directory, c.undo, c.dry_run, 2000, c.recorded, 1234, c.last_pair_moved};
    EXPECT_EQ(interruption_message(run, c.family), c.message) << c.name;
  }
}

// An interrupted run over several directories: one command finishes the
// ones in progress and those not started, one rolls back the ones done and
// in progress, each grouping the directories that take the same options.
TEST(ArchiveInterruptionMessage, FinishesAndRollsBackExactlyWhatItShould) {
  const auto done = [](std::string name, int count, std::optional<int> recorded = {},
                       bool changed = true) {
    return TouchedDirectory{.name = std::move(name),
                            .changed = changed,
                            .count = count,
                            .recorded = recorded,
                            .renames_tried = 2 * std::int64_t{count},
                            .last_pair_moved = count};
  };
  const auto stopped_in = [](std::string name, int count, std::int64_t tried, int moved,
                             std::optional<int> recorded = {}) {
    return TouchedDirectory{.name = std::move(name),
                            .in_progress = true,
                            .changed = moved > 0,
                            .count = count,
                            .recorded = recorded,
                            .renames_tried = tried,
                            .last_pair_moved = moved};
  };
  const struct {
    const char* name;
    StoppedArchive run;
    ShellFamily family;
    std::vector<std::string> lines;
  } cases[] = {
      {"counts of their own",
       {.count_option = "--count=auto",
        .directories = 5,
        .touched = {done("p1", 25), stopped_in("p 2", 30, 7, 4), done("p3", 25)},
        .not_started = {"p4", "-p5"}},
       ShellFamily::kPosix,
       {"interrupted after 2 of 5 directories; stopped in 'p 2' after 7 of 60 renames",
        "to finish: pairconv --resume --count=30 -- 'p 2' && pairconv --resume --count=auto -- "
        "p4 -p5",
        "or run the same command again with --resume",
        "to roll back: pairconv --undo --resume --count=25 -- p1 p3 && pairconv --undo "
        "--resume --count=30 -- 'p 2'"}},
      {"one count, under -C, nothing in progress",
       {.directory = "my data",
        .count_option = "--count=3",
        .directories = 2,
        .touched = {done("a", 3)},
        .not_started = {"b"}},
       ShellFamily::kPosix,
       {"interrupted after 1 of 2 directories",
        "to finish: pairconv -C 'my data' --resume --count=3 -- b",
        "or run the same command again with --resume",
        "to roll back: pairconv -C 'my data' --undo --resume --count=3 -- a"}},
      {"an undo, each directory its manifest's count",
       {.undo = true,
        .directories = 3,
        .touched = {done("a", 4, 4), stopped_in("b", 6, 3, 2, 5)},
        .not_started = {"c"}},
       ShellFamily::kPosix,
       {"interrupted after 1 of 3 directories; stopped in 'b' after 3 of 12 renames",
        "to finish: pairconv --undo --resume --count=6 -- b && pairconv --undo --resume -- c",
        "or run the same command again with --resume",
        // b's undo went no further than its manifest: converting its
        // count again brings all of it back.
        "to roll back: pairconv --resume --count=4 -- a && pairconv --resume --count=5 -- b"}},
      {"a resumed run rolls back only what it moved itself",
       {.count_option = "--count=3",
        .directories = 3,
        .touched = {done("found-done", 3, {}, false), done("a", 3), stopped_in("b", 3, 0, 0)}},
       ShellFamily::kPosix,
       {"interrupted after 2 of 3 directories; stopped in 'b' after 0 of 6 renames",
        "to finish: pairconv --resume --count=3 -- b",
        "or run the same command again with --resume",
        "to roll back: pairconv --undo --resume --count=3 -- a"}},
      {"directories from standard input, which the same command would not get again",
       {.count_option = "--count=3",
        .directories = 2,
        .touched = {done("a", 3)},
        .not_started = {"b"},
        .directories_from_input = true},
       ShellFamily::kPosix,
       {"interrupted after 1 of 2 directories", "to finish: pairconv --resume --count=3 -- b",
        "to roll back: pairconv --undo --resume --count=3 -- a"}},
      {"stopped before any directory was changed",
       {.count_option = "--count=3", .directories = 2, .not_started = {"a", "b"}},
       ShellFamily::kPosix,
       {"interrupted after 0 of 2 directories", "to finish: pairconv --resume --count=3 -- a b",
        "or run the same command again with --resume", "nothing to roll back"}},
      {"a dry run",
       {.dry_run = true, .directories = 2, .touched = {done("a", 1)}, .not_started = {"b"}},
       ShellFamily::kPosix,
       {"interrupted after 1 of 2 directories; nothing was changed"}},
      {"cmd, with a name no quoting keeps",
       {.count_option = "--count=2",
        .directories = 2,
        .touched = {stopped_in("C:\\data\\%x%", 2, 1, 1)},
        .not_started = {"C:\\data\\b c"}},
       ShellFamily::kWindows,
       {"interrupted after 0 of 2 directories; stopped in 'C:\\data\\%x%' after 1 of 4 renames",
        "to finish: pairconv --resume --count=2 -- \"C:\\data\\b c\"",
        "or run the same command again with --resume",
        // Its changes are rolled back by hand, inside it, as they are finished.
        "to roll back: in the directory named below",
        "no quoting of 'C:\\data\\%x%' is safe to paste into this shell, so it is left out of "
        "these; in it, run pairconv --resume --count=2 to finish, pairconv --undo --resume "
        "--count=2 to roll back"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(archive_interruption_message(c.run, c.family), c.lines) << c.name;
  }
}

}  // namespace
}  // namespace pairconv
