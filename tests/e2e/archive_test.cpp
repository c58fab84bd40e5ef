// Runs over many directories at once: operands, jobs, the end's account,
// the way out of an interruption, and the progress line on a terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "program_harness.h"

namespace pairconv::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// `path` with the separator of the system under test between its parts.
std::string native(std::string path) {
  if (target_is_windows()) {
    std::replace(path.begin(), path.end(), '/', '\\');
  }
  return path;
}

// Directories named `names` under `root`, each holding `pairs` pairs.
void make_archive(const fs::path& root, const std::vector<std::string>& names, int pairs) {
  for (const std::string& name : names) {
    fs::create_directories(root / name);
    make_pairs(root / name, pairs);
  }
}

// Each directory is converted as with -C, a directory named again (with a
// slash, through a link) once; the ones that did not come out clean are
// named at the end, and the status says some did not.
TEST(Archive, ConvertsEachDirectoryOnceAndNamesTheOnesThatFailed) {
  TempDir root;
  make_archive(root.path(), {"a", "b", "c d"}, 2);
  fs::create_directory_symlink("a", root / "link");
  fs::create_directory(root / "empty");
  for (const char* jobs : {"-j1", "-j4"}) {
    const RunResult result = run_pairconv(
        root.path(), {jobs, "--count=auto", "a", "b", "a/", "link", "empty", "missing", "c d"});
    EXPECT_EQ(result.status, 1) << jobs;
    const std::string not_found =
        target_is_windows() ? "File not found" : "No such file or directory";
    // Each failure is told once, in the order the directories were named
    // whatever the jobs, then the end tells them by reason.
    const std::string empty =
        "pairconv: no pairs to count: '" + native("empty/1.in") + "' is missing\n";
    const std::string missing =
        "pairconv: cannot change to directory 'missing': " + not_found + "\n";
    EXPECT_TRUE(result.err.starts_with(empty + missing)) << jobs << result.err;
    EXPECT_EQ(result.err.substr(empty.size() + missing.size()),
              "pairconv: 2 of 7 directories named did not come out clean:\n"
              "pairconv:   no valid count: 'empty'\n"
              "pairconv:   cannot change to the directory: " +
                  not_found + ": 'missing'\n")
        << jobs;
    for (const char* name : {"a", "b", "c d"}) {
      EXPECT_EQ(read_tree(root / name), converted_tree(2)) << jobs << " " << name;
    }
    const RunResult undone = run_pairconv(root.path(), {jobs, "-u", "a", "b", "c d", "link"});
    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(read_tree(root / "b"), [] {
      TempDir fresh;
      make_pairs(fresh.path(), 2);
      return read_tree(fresh.path());
    }());
  }
}

// Standard output lost (a full disk) is the run's loss, said once; every
// directory is converted all the same.
TEST(Archive, LostOutputIsSaidOnceForTheWholeRun) {
  SKIP_ON_WINDOWS("writes to /dev/full");
  TempDir root;
  make_archive(root.path(), {"a", "b", "c"}, 2);
  const std::string script = "'" + pairconv_command().front() + "' -v -c 2 a b c >/dev/full";
  const RunResult result = wait_for(start_command(root.path(), {"sh", "-c", script}));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "pairconv: write error: No space left on device\n");
  for (const char* name : {"a", "b", "c"}) {
    EXPECT_EQ(read_tree(root / name), converted_tree(2)) << name;
  }
}

// A count on standard input is read once and holds for every directory;
// directories are taken relative to -C.
TEST(Archive, OneCountFromStandardInputRelativeToTheDirectoryOption) {
  TempDir root;
  make_archive(root.path(), {"set/p1", "set/p2"}, 3);
  const RunResult result =
      run_pairconv(root.path(), {"-C", "set", "-v", "p1", "p2"}, {.standard_input = "3\n"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out,
              HasSubstr("'" + native("set/p2/3.ans") + "' -> '" + native("set/p2/.3.out") + "'\n"));
  EXPECT_EQ(read_tree(root / "set" / "p1"), converted_tree(3));
  EXPECT_EQ(read_tree(root / "set" / "p2"), converted_tree(3));
}

// A directory another run holds is skipped, unchanged; the others go on.
TEST(Archive, ABusyDirectoryIsSkippedAndTheOthersConverted) {
  SKIP_ON_WINDOWS("holds the other run with a signal");
  TempDir root;
  make_archive(root.path(), {"busy", "free"}, 2);
  const RunningProgram holder =
      start_pairconv(root / "busy", {"-c", "2"},
                     {.environment = with_test_shim({"PAIRCONV_SHIM_STOP_AT_RENAME=1"})});
  wait_until_stopped(holder);
  const RunResult result = run_pairconv(root.path(), {"-c", "2", "busy", "free"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "pairconv: another pairconv is working in 'busy' (process " +
                            std::to_string(holder.pid) +
                            "); nothing was changed\n"
                            "pairconv: 1 of 2 directories named did not come out clean:\n"
                            "pairconv:   another pairconv was working in it: 'busy'\n");
  EXPECT_EQ(read_tree(root / "free"), converted_tree(2));
  ::kill(holder.pid, SIGCONT);
  EXPECT_EQ(wait_for(holder).status, 0);
  EXPECT_EQ(read_tree(root / "busy"), converted_tree(2));
}

// Stopped in the first, a middle or the last directory, with one job or
// several, the run names one command that finishes it and one that rolls it
// back; either, run as printed, leaves exactly the converted archive or
// exactly the original one.
TEST(Archive, InterruptedAnywhereFinishesOrRollsBackExactly) {
  SKIP_ON_WINDOWS("stops the run with a signal");
  // Each directory takes 2 renames a pair and one for its manifest: with
  // one job p1 makes renames 1 to 5, p 2 6 to 10 and p3 11 to 51. With two,
  // p3 starts when one of the others is done, and by rename 30 it has made
  // 20 to 30 of its 41: whichever the jobs, the last is then in progress.
  const std::vector<std::pair<std::string, int>> directories = {{"p1", 2}, {"p 2", 2}, {"p3", 20}};
  for (const char* jobs : {"-j1", "-j2"}) {
    for (const int rename : {2, 8, 30}) {
      const std::string at = std::string(jobs) + " at rename " + std::to_string(rename);
      TempDir root;
      std::vector<std::string> arguments = {jobs, "-C", "arc", "--count=auto"};
      for (const auto& [name, pairs] : directories) {
        make_archive(root / "arc", {name}, pairs);
        arguments.push_back(name);
      }
      const Tree original = read_tree(root / "arc");
      const RunningProgram program = start_pairconv(
          root.path(), arguments,
          {.environment =
               with_test_shim({"PAIRCONV_SHIM_STOP_AT_RENAME=" + std::to_string(rename)})});
      wait_until_stopped(program);
      ::kill(program.pid, SIGINT);
      ::kill(program.pid, SIGCONT);
      const RunResult result = wait_for(program);
      ASSERT_EQ(result.status, 128 + SIGINT) << at << ": " << result.err;
      EXPECT_THAT(result.err, HasSubstr("pairconv: interrupted after ")) << at;

      TempDir copy;
      fs::copy(root.path(), copy.path(), fs::copy_options::recursive);
      // The same command again with --resume finishes a conversion too.
      TempDir again;
      fs::copy(root.path(), again.path(), fs::copy_options::recursive);
      std::vector<std::string> resumed = arguments;
      resumed.emplace_back("--resume");
      EXPECT_EQ(run_pairconv(again.path(), resumed).status, 0) << at;
      for (const auto& [name, pairs] : directories) {
        EXPECT_EQ(read_tree(again / "arc" / name), converted_tree(pairs)) << at << " " << name;
      }
      const RunResult finish =
          run_printed_command(root.path(), printed_command(result.err, "to finish: "));
      EXPECT_EQ(finish.status, 0) << at << ": " << result.err << finish.err;
      for (const auto& [name, pairs] : directories) {
        EXPECT_EQ(read_tree(root / "arc" / name), converted_tree(pairs)) << at << " " << name;
      }
      const RunResult roll_back =
          run_printed_command(copy.path(), printed_command(result.err, "to roll back: "));
      EXPECT_EQ(roll_back.status, 0) << at << ": " << result.err << roll_back.err;
      EXPECT_EQ(read_tree(copy / "arc"), original) << at;
    }
  }
}

// One process converts an archive of any size from a list find writes, as
// the README shows: flat, nested, and an empty list (a mistyped name),
// which converts nothing, not even the current directory.
TEST(Archive, AListFromFindConvertsAWholeArchive) {
  SKIP_ON_WINDOWS("runs find");
  TempDir root;
  std::vector<std::string> names;
  for (int problem = 1; problem <= 7; ++problem) {
    names.push_back("archive/problem " + std::to_string(problem));
  }
  make_archive(root.path(), names, 2);
  make_archive(root.path(), {"contest/A/tests", "contest/B/data/secret"}, 3);
  make_pairs(root.path(), 1);
  const std::string program = "'" + pairconv_command().front() + "'";
  const struct {
    std::string script;
    int status;
    std::string err;
  } cases[] = {
      {"find archive -mindepth 1 -maxdepth 1 -type d -print0 | " + program +
           " --count=auto --files0-from=-",
       0, ""},
      {"find contest -name 1.in -printf '%h\\0' | " + program + " --count=auto --files0-from=-", 0,
       ""},
      {"find archiv -mindepth 1 -maxdepth 1 -type d -print0 2>/dev/null | " + program +
           " --count=auto --files0-from=-",
       0, "pairconv: no directories named in '-'; nothing to do\n"},
  };
  for (const auto& c : cases) {
    const RunResult result = wait_for(start_command(root.path(), {"sh", "-c", c.script}));
    EXPECT_EQ(result.status, c.status) << c.script;
    EXPECT_EQ(result.err, c.err) << c.script;
  }
  for (const std::string& name : names) {
    EXPECT_EQ(read_tree(root / name), converted_tree(2)) << name;
  }
  EXPECT_EQ(read_tree(root / "contest/A/tests"), converted_tree(3));
  EXPECT_EQ(read_tree(root / "contest/B/data/secret"), converted_tree(3));
  EXPECT_TRUE(fs::exists(root / "1.in"));
  EXPECT_FALSE(fs::exists(root / ".info"));

  // A converted set holds no 1.in any more: its manifest finds it to undo.
  const std::string undo =
      "find contest -name .info -printf '%h\\0' | " + program + " --undo --files0-from=-";
  const RunResult undone = wait_for(start_command(root.path(), {"sh", "-c", undo}));
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(undone.err, "");
  TempDir fresh;
  make_pairs(fresh.path(), 3);
  EXPECT_EQ(read_tree(root / "contest/A/tests"), read_tree(fresh.path()));
  EXPECT_EQ(read_tree(root / "contest/B/data/secret"), read_tree(fresh.path()));
}

// A list file names the directories (under Wine as natively); --failed-list
// writes back the ones that did not come out clean, for a retry.
TEST(Archive, AListFileInAndTheUncleanOnesOut) {
  TempDir root;
  make_archive(root.path(), {"a", "b c"}, 2);
  write_file(root / "list", std::string("a\0b c\0missing\0", 14));
  const RunResult result =
      run_pairconv(root.path(), {"-c", "2", "--files0-from=list", "--failed-list=failed"});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(read_tree(root / "a"), converted_tree(2));
  EXPECT_EQ(read_tree(root / "b c"), converted_tree(2));
  EXPECT_EQ(read_file(root / "failed"), std::string("missing\0", 8));
  fs::create_directory(root / "missing");
  make_pairs(root / "missing", 2);
  const RunResult retried =
      run_pairconv(root.path(), {"-c", "2", "--files0-from=failed", "--failed-list=failed"});
  EXPECT_EQ(retried.status, 0) << retried.err;
  EXPECT_EQ(read_tree(root / "missing"), converted_tree(2));
  EXPECT_EQ(read_file(root / "failed"), "");
}

// A --failed-list that is not a regular file is written into as a shell's
// redirection writes, never replaced: a device keeps being one (here a copy
// of /dev/null's node, made in the test's directory), and a symbolic link
// keeps leading to the file that gets the list.
TEST(Archive, AFailedListThatIsNoRegularFileIsWrittenIntoNotReplaced) {
  SKIP_ON_WINDOWS("device nodes and symbolic links");
  TempDir root;
  make_archive(root.path(), {"a"}, 1);
  fs::create_symlink("target", root / "link");
  write_file(root / "target", "stale");
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    ASSERT_EQ(::mknod((root / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  }
  for (const char* list : {"link", "null"}) {
    if (std::string(list) == "null" && !as_root) {
      continue;  // making a device node needs root
    }
    const RunResult result = run_pairconv(
        root.path(), {"-c", "1", "--resume", std::string("--failed-list=") + list, "a", "missing"});
    EXPECT_EQ(result.status, 1) << list << result.err;
  }
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(root / "link")));
  EXPECT_EQ(read_file(root / "target"), std::string("missing\0", 8));
  if (as_root) {
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status(root / "null")));
  }
}

// With few descriptors, the run starts no more jobs than they serve, and
// every directory is converted, however many jobs were asked for.
TEST(Archive, ShortOfDescriptorsTheRunStartsFewerJobs) {
  SKIP_ON_WINDOWS("sets ulimit -n");
  for (const char* limit : {"12", "8"}) {
    TempDir root;
    std::string operands;
    for (int index = 0; index < 60; ++index) {
      make_archive(root.path(), {"d" + std::to_string(index)}, 2);
      operands += " d" + std::to_string(index);
    }
    const std::string script = std::string("ulimit -n ") + limit + " && exec '" +
                               pairconv_command().front() + "' -j 64 -c 2" + operands;
    const RunResult result = wait_for(start_command(root.path(), {"sh", "-c", script}));
    EXPECT_EQ(result.status, 0) << "ulimit -n " << limit << ": " << result.err;
    for (int index = 0; index < 60; ++index) {
      EXPECT_EQ(read_tree(root / ("d" + std::to_string(index))), converted_tree(2))
          << "ulimit -n " << limit << ", d" << index;
    }
  }
}

// A second request ends the run at once, saying how to finish.
TEST(Archive, ASecondRequestEndsTheRunAtOnceWithTheWayToFinish) {
  SKIP_ON_WINDOWS("sends POSIX signals");
  TempDir root;
  make_archive(root.path(), {"a", "b"}, 3);
  const RunningProgram program =
      start_pairconv(root.path(), {"-j1", "-c", "3", "a", "b"},
                     {.environment = with_test_shim({"PAIRCONV_SHIM_STOP_AT_RENAME=2"})});
  wait_until_stopped(program);
  // Held, the two come together when it goes on: the first is noted, the
  // second ends it.
  ::kill(program.pid, SIGINT);
  ::kill(program.pid, SIGTERM);
  ::kill(program.pid, SIGCONT);
  const RunResult result = wait_for(program);
  EXPECT_EQ(result.status, 128 + SIGTERM);
  EXPECT_EQ(
      result.err,
      "pairconv: interrupted again, at once; to finish, run the same command with --resume\n");
  const RunResult finished = run_pairconv(root.path(), {"-j1", "-c", "3", "--resume", "a", "b"});
  EXPECT_EQ(finished.status, 0) << finished.err;
  EXPECT_EQ(read_tree(root / "a"), converted_tree(3));
  EXPECT_EQ(read_tree(root / "b"), converted_tree(3));
}

// On a terminal, a run that goes on for a second shows how far it is on
// one line, redrawn in place and erased before any message.
TEST(Archive, ProgressLineOnATerminal) {
  SKIP_ON_WINDOWS("holds the run with the test shim");
  TempDir root;
  make_archive(root.path(), {"a", "b"}, 2);
  write_file(root / "b" / ".2.in", "in the way\n");
  const fs::path fifo = root / "hold";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const RunningProgram program =
      start_pairconv(root.path(), {"-j1", "-c", "2", "a", "b"},
                     {.environment = with_test_shim({"PAIRCONV_SHIM_HOLD_AT_RENAME=3",
                                                     "PAIRCONV_SHIM_HOLD_FIFO=" + fifo.string()}),
                      .on_terminal = true});
  // Held at its third rename, a second into its pass.
  const std::string line = "\rpairconv: 0 of 2 directories, 2 renames";
  const std::string shown = read_terminal_bytes(program, line);
  EXPECT_THAT(shown, HasSubstr(line));
  {
    const int release = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(release, 0);
    ASSERT_EQ(::write(release, "x", 1), 1);
    ::close(release);
  }
  const std::string rest = read_terminal_bytes(program, "did not come out clean:\r\n");
  const std::string all = shown + rest;
  // Erased (spaces over it, back to the start) before the failure's message.
  const std::size_t drawn = all.find(line);
  const std::size_t message = all.find("pairconv: cannot rename");
  ASSERT_NE(message, std::string::npos) << all;
  EXPECT_THAT(all.substr(drawn, message - drawn), ::testing::MatchesRegex("[^\n]*\r +\r"));
  const RunResult result = wait_for(program);
  EXPECT_EQ(result.status, 1);
}

}  // namespace
}  // namespace pairconv::testing
