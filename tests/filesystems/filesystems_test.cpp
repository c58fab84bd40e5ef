// The built program on real filesystems, each a row of one table: the
// kernel's own (ext4, xfs, btrfs, tmpfs, vfat, exfat), FAT, exFAT and NTFS
// through FUSE, overlayfs over a lower layer holding the pairs, and sshfs
// to an sshd of the test's own. Each filesystem renames, links, keeps
// owners and numbers its files in its own way, and the core scenarios must
// come out the same on every one. A row that cannot be made here skips
// itself, saying why.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "filesystem_rows.h"
#include "program_harness.h"

namespace pairconv::testing {

void PrintTo(const FilesystemRow& row, std::ostream* out) {
  *out << row.name;
}

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// What is mounted stays with this process and its children, and goes with it.
class MountsOfItsOwn : public ::testing::Environment {
 public:
  void SetUp() override { use_mounts_of_its_own(); }
};

[[maybe_unused]] ::testing::Environment* const kMountsOfItsOwn =
    ::testing::AddGlobalTestEnvironment(new MountsOfItsOwn);

class OnFilesystem : public ::testing::TestWithParam<FilesystemRow> {};

// Declares `mounted`, the row's filesystem holding `initial`, or skips the
// test naming what the row lacks here.
#define MOUNT_OR_SKIP(mounted, initial)                            \
  MountedFilesystem mounted;                                       \
  try {                                                            \
    GetParam().mount(mounted, initial);                            \
  } catch (const Unavailable& unavailable) {                       \
    GTEST_SKIP() << GetParam().name << ": " << unavailable.what(); \
  }

// Pairs 1..count as make_pairs writes them.
Tree pair_tree(int count) {
  Tree tree;
  for (int pair = 1; pair <= count; ++pair) {
    for (const char* suffix : {".in", ".ans"}) {
      const std::string name = std::to_string(pair) + suffix;
      tree[name] = data_contents(name);
    }
  }
  return tree;
}

// `tree` placed in the directory `dir`.
Tree under(const std::string& dir, const Tree& tree) {
  Tree placed{{dir, "<dir>"}};
  for (const auto& [name, contents] : tree) {
    placed[dir + "/" + name] = contents;
  }
  return placed;
}

Tree joined(const std::vector<Tree>& trees) {
  Tree all;
  for (const Tree& tree : trees) {
    all.insert(tree.begin(), tree.end());
  }
  return all;
}

// A count read from standard input, or counted, converts the set and
// touches nothing else there.
TEST_P(OnFilesystem, ConvertsASetByTheCountGivenOrCounted) {
  const Tree others = {{"notes.txt", "not data\n"}, {"4.in", "no answer file\n"}};
  MOUNT_OR_SKIP(mounted, joined({under("read", joined({pair_tree(3), others})),
                                 under("counted", pair_tree(5))}));
  const RunResult read = run_pairconv(mounted / "read", {}, {.standard_input = "3\n"});
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.err, "");
  EXPECT_EQ(read_tree(mounted / "read"), joined({converted_tree(3), others}));

  const RunResult counted = run_pairconv(mounted / "counted", {"--count=auto"});
  EXPECT_EQ(counted.status, 0) << counted.err;
  EXPECT_EQ(read_tree(mounted / "counted"), converted_tree(5));
}

// An undo gives back every file under its old name with every byte it
// had: empty, binary, a megabyte, line ends of either kind.
TEST_P(OnFilesystem, UndoGivesBackEveryByte) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) {
    every_byte += static_cast<char>(byte);
  }
  std::string megabyte;
  for (unsigned value = 1; megabyte.size() < (1U << 20);) {
    value = value * 1103515245U + 12345U;
    megabyte += static_cast<char>(value >> 24);
  }
  const Tree original = {{"1.in", ""},
                         {"1.ans", every_byte},
                         {"2.in", megabyte},
                         {"2.ans", "3 4\r\n7\r\n"},
                         {"3.in", "no line end"},
                         {"3.ans", "\n"},
                         {"notes.txt", "kept\n"},
                         {"sub", "<dir>"},
                         {"sub/1.in", "not of the set\n"}};
  MOUNT_OR_SKIP(mounted, under("set", original));
  const fs::path set = mounted / "set";
  const RunResult converted = run_pairconv(set, {"-c", "3"});
  ASSERT_EQ(converted.status, 0) << converted.err;
  EXPECT_EQ(read_file(set / ".2.in"), megabyte);
  const RunResult undone = run_pairconv(set, {"--undo"});
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(undone.err, "");
  EXPECT_EQ(read_tree(set), original);
}

// The dry run says what the real run then does, with the same messages and
// status, on what each filesystem makes of its checks.
TEST_P(OnFilesystem, DryRunForetellsTheRealRun) {
  const struct {
    std::string what;
    Tree tree;
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {"a set with an old manifest",
       joined({pair_tree(3), {{".info", "9\n1000\n"}}}),
       {"-c", "3"},
       0},
      {"a target already there",
       joined({pair_tree(3), {{".2.out", "in the way\n"}}}),
       {"-c", "3"},
       1},
      {"an undo", converted_tree(3), {"--undo"}, 0},
      {"a half-converted set resumed",
       {{".1.in", data_contents("1.in")},
        {".1.out", data_contents("1.ans")},
        {"2.in", data_contents("2.in")},
        {"2.ans", data_contents("2.ans")}},
       {"--resume", "--count=auto"},
       0},
  };
  Tree initial;
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    initial = joined({initial, under("dry" + std::to_string(index), cases[index].tree),
                      under("real" + std::to_string(index), cases[index].tree)});
  }
  MOUNT_OR_SKIP(mounted, initial);
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    const auto& c = cases[index];
    const DryAndReal runs = expect_dry_run_foretells(mounted / ("dry" + std::to_string(index)),
                                                     mounted / ("real" + std::to_string(index)),
                                                     c.arguments, {}, c.what);
    EXPECT_EQ(runs.done.status, c.status) << c.what << ": " << runs.done.err;
  }
}

// An existing .info is replaced whole, keeping its permission bits where
// the filesystem keeps any, and leaves no temporary file; so is the .info
// of a converted set written again by --resume.
TEST_P(OnFilesystem, ReplacesAnExistingManifest) {
  MOUNT_OR_SKIP(mounted, under("set", joined({pair_tree(3), {{".info", "9\n1000\n"}}})));
  const fs::path set = mounted / "set";
  const bool modes = keeps_modes(mounted.root());
  if (modes) {
    fs::permissions(set / ".info", fs::perms(0640));
  }
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-c", "3"}, std::vector<std::string>{"--resume", "-c", "3"}}) {
    const std::string what = arguments.front();
    const RunResult result = run_pairconv(set, arguments);
    EXPECT_EQ(result.status, 0) << what << ": " << result.err;
    EXPECT_EQ(result.err, "") << what;
    EXPECT_EQ(read_tree(set), converted_tree(3)) << what;
    if (modes) {
      EXPECT_EQ(fs::status(set / ".info").permissions(), fs::perms(0640)) << what;
    }
  }
}

// An archive run stopped by SIGINT prints its ways out: the commands that
// finish it and roll it back or, past a screen, the same command with
// --resume and a list to roll back by. Each, followed on a copy of the
// stopped archive, gives exactly the converted or the original archive.
TEST_P(OnFilesystem, InterruptedArchiveFinishesOrRollsBackAsPrinted) {
  struct Directory {
    std::string name;
    int pairs;
  };
  std::vector<Directory> long_names;
  for (int index = 10; index < 26; ++index) {
    long_names.push_back({"p" + std::to_string(index) + "-" + std::string(196, 'n'), 1});
  }
  const struct {
    std::string what;
    std::vector<Directory> directories;
    bool by_list;
  } cases[] = {
      {"commands", {{"p1", 2}, {"p 2", 2}, {"p3", 6}}, false},
      {"a roll-back list", long_names, true},
  };
  Tree initial;
  for (const auto& c : cases) {
    for (const Directory& directory : c.directories) {
      initial =
          joined({initial, under(c.what + "/arc/" + directory.name, pair_tree(directory.pairs))});
    }
  }
  MOUNT_OR_SKIP(mounted, initial);
  for (const auto& c : cases) {
    const fs::path run = mounted / c.what;
    const Tree original = read_tree(run / "arc");
    std::vector<std::string> arguments = {"-j2", "--count=auto"};
    for (const Directory& directory : c.directories) {
      arguments.push_back("arc/" + directory.name);
    }
    // Every filesystem makes at least 23 naming calls for the first case
    // and 48 for the second: the ninth is in the first directories.
    const RunningProgram program = start_pairconv(
        run, arguments, {.environment = with_test_shim({"PAIRCONV_SHIM_STOP_AT_RENAME=9"})});
    wait_until_stopped(program);
    ::kill(program.pid, SIGINT);
    ::kill(program.pid, SIGCONT);
    const RunResult stopped = wait_for(program);
    ASSERT_EQ(stopped.status, 128 + SIGINT) << c.what << ": " << stopped.err;
    if (c.by_list) {
      EXPECT_THAT(stopped.err, HasSubstr("to finish: run the same command again with --resume"))
          << c.what;
      EXPECT_THAT(stopped.err, HasSubstr("--files0-from=.pairconv-roll-back.1")) << c.what;
    } else {
      EXPECT_THAT(stopped.err, Not(HasSubstr(".pairconv-roll-back"))) << c.what;
    }
    const Tree left = read_tree(run);
    const fs::path finish = mounted / (c.what + " finished");
    const fs::path roll_back = mounted / (c.what + " rolled back");
    write_tree(finish, left);
    write_tree(roll_back, left);

    std::vector<std::string> again = arguments;
    again.emplace_back("--resume");
    const RunResult finished =
        c.by_list ? run_pairconv(finish, again)
                  : run_printed_command(finish, printed_command(stopped.err, "to finish: "));
    EXPECT_EQ(finished.status, 0) << c.what << ": " << stopped.err << finished.err;
    for (const Directory& directory : c.directories) {
      EXPECT_EQ(read_tree(finish / "arc" / directory.name), converted_tree(directory.pairs))
          << c.what << ": " << directory.name;
    }
    const RunResult rolled_back =
        run_printed_command(roll_back, printed_command(stopped.err, "to roll back: "));
    EXPECT_EQ(rolled_back.status, 0) << c.what << ": " << stopped.err << rolled_back.err;
    EXPECT_EQ(read_tree(roll_back / "arc"), original) << c.what;
  }
}

// Where renames go by a hard link then an unlink (by the filesystem's
// choice, or with the atomic rename refused where it has one), a kill
// between the two leaves one file under both names: --resume finishes the
// run and --undo --resume --count=auto rolls it back, losing no file.
// A separate copy that holds the same bytes under the new name is another
// file, never taken for the other name of a stopped rename: --resume
// refuses it and keeps both. (Made an hour apart, as a copy is: on sshfs,
// which numbers each name apart, names alike in every way are one file.)
TEST_P(OnFilesystem, AnIdenticalCopyIsNeverTakenForTheOtherName) {
  MOUNT_OR_SKIP(mounted, under("set", pair_tree(2)));
  const fs::path set = mounted / "set";
  write_file(set / ".1.in", read_file(set / "1.in"));
  std::error_code ignored;
  fs::last_write_time(set / ".1.in", fs::last_write_time(set / "1.in") - std::chrono::hours(1),
                      ignored);
  const Tree before = read_tree(set);
  const RunResult result = run_pairconv(set, {"--resume", "-c", "2"});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_THAT(result.err, ::testing::HasSubstr("cannot rename '1.in' to '.1.in'"));
  const Tree after = read_tree(set);
  EXPECT_EQ(after.count("1.in"), 1U) << "the original is gone";
  EXPECT_EQ(after.count(".1.in"), 1U);
  EXPECT_EQ(after.at("1.in"), before.at("1.in"));
}

TEST_P(OnFilesystem, KilledBetweenLinkAndUnlinkResumesEitherWay) {
  const struct {
    int unlink;
    std::string old_name;
    std::string new_name;
  } kills[] = {{1, "1.in", ".1.in"}, {4, "2.ans", ".2.out"}};
  const struct {
    std::string what;
    std::vector<std::string> arguments;
    Tree expected;
  } ways[] = {
      {"resumed", {"--resume", "-c", "3"}, converted_tree(3)},
      {"resumed counting", {"--resume", "--count=auto"}, converted_tree(3)},
      {"rolled back", {"--undo", "--resume", "--count=auto"}, pair_tree(3)},
  };
  Tree initial;
  for (const auto& kill : kills) {
    for (const auto& way : ways) {
      initial = joined({initial, under(way.what + " " + kill.old_name, pair_tree(3))});
    }
  }
  MOUNT_OR_SKIP(mounted, initial);
  const Renaming renaming = renaming_in(mounted.root());
  if (!renaming.links) {
    GTEST_SKIP() << GetParam().name
                 << ": no hard links, so renames go by a check then a rename, which leave no "
                    "file under two names";
  }
  std::vector<std::string> shim;
  if (renaming.atomic) {
    shim.emplace_back("PAIRCONV_SHIM_REFUSE=atomic-rename");
  }
  for (const auto& kill : kills) {
    for (const auto& way : ways) {
      const std::string what = way.what + " after a kill in " + kill.old_name;
      const fs::path dir = mounted / (way.what + " " + kill.old_name);
      std::vector<std::string> settings = shim;
      settings.push_back("PAIRCONV_SHIM_STOP_AT_UNLINK=" + std::to_string(kill.unlink));
      const RunningProgram program =
          start_pairconv(dir, {"-c", "3"}, {.environment = with_test_shim(settings)});
      wait_until_stopped(program);
      ::kill(program.pid, SIGKILL);
      EXPECT_EQ(wait_for(program).status, 128 + SIGKILL) << what;
      const std::string contents = data_contents(kill.old_name);
      EXPECT_EQ(read_file(dir / kill.old_name), contents) << what;
      EXPECT_EQ(read_file(dir / kill.new_name), contents) << what;

      const RunResult result = run_pairconv(dir, way.arguments);
      EXPECT_EQ(result.status, 0) << what << ": " << result.err;
      EXPECT_EQ(result.err, "") << what;
      EXPECT_EQ(read_tree(dir), way.expected) << what;
    }
  }
}

// A directory its user may write and search but not read (mode 0311) is
// converted, made durable, and foretold so by the dry run: status 0 both.
TEST_P(OnFilesystem, AnUnreadableDirectoryIsConvertedDurably) {
  if (!GetParam().posix_owners) {
    GTEST_SKIP() << GetParam().name << ": keeps no owners of its own, or lets no user but root in";
  }
  MOUNT_OR_SKIP(mounted, joined({under("dry", pair_tree(3)), under("real", pair_tree(3))}));
  for (const char* name : {"dry", "real"}) {
    const fs::path dir = mounted / name;
    for (const auto& entry : fs::directory_iterator(dir)) {
      ASSERT_EQ(::chown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
    ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
    fs::permissions(dir, fs::perms(0311));
  }
  const DryAndReal runs = expect_dry_run_foretells(mounted / "dry", mounted / "real", {"-c", "3"},
                                                   {.as_nobody = true}, "mode 0311, as nobody");
  EXPECT_EQ(runs.done.status, 0) << runs.done.err;
  EXPECT_THAT(runs.done.err, Not(HasSubstr("durable")));
  EXPECT_EQ(read_tree(mounted / "real"), converted_tree(3));
}

INSTANTIATE_TEST_SUITE_P(Filesystems, OnFilesystem, ::testing::ValuesIn(filesystem_rows()),
                         [](const ::testing::TestParamInfo<FilesystemRow>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace pairconv::testing
