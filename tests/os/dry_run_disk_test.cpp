// The dry run's own disk against the real one, on real directories: for each
// situation a dry run and a real run start from identical trees, and the dry
// run must report the very errors and status the real run meets, list what
// the real run did (as what it would do), and change nothing.
#include "dry_run_disk.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "captured_run.h"
#include "process_setup.h"
#include "real_disk.h"
#include "run.h"

namespace pairconv {
namespace {

using testing::as_foreseen;
using testing::CapturedRun;
using testing::run_captured;
using testing::StopOnFlag;

namespace fs = std::filesystem;

// What is in a directory: each name with its contents, "<dir>" for a
// directory and "-> target" for a symbolic link.
using Tree = std::map<std::string, std::string>;

Tree read_tree(const fs::path& dir) {
  Tree tree;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      tree[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      tree[name] = "<dir>";
    } else {
      std::ostringstream contents;
      contents << std::ifstream(entry.path()).rdbuf();
      tree[name] = contents.str();
    }
  }
  return tree;
}

void make_tree(const fs::path& dir, const Tree& tree) {
  fs::create_directory(dir);
  for (const auto& [name, contents] : tree) {
    if (contents == "<dir>") {
      fs::create_directory(dir / name);
    } else if (contents.starts_with("-> ")) {
      fs::create_symlink(contents.substr(3), dir / name);
    } else {
      std::ofstream(dir / name) << contents;
    }
  }
}

using Outcome = CapturedRun;

// Runs pairconv in-process in `dir` on the real disk, or on the dry run's;
// no request to stop comes, and no handler is installed.
Outcome run_in(const fs::path& dir, const std::vector<std::string>& arguments, bool dry_run) {
  std::vector<std::string> all = {dry_run ? "-n" : "-v", "-C", dir.string()};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const fs::path from = fs::current_path();
  StopOnFlag no_requests;
  RealDisk real;
  DryRunDisk foreseeing;
  const Outcome outcome =
      run_captured(all, {.disk = dry_run ? static_cast<Disk&>(foreseeing) : real,
                         .stop_requests = no_requests,
                         .conventions = native_conventions(),
                         .in = nullptr,
                         .out = nullptr,
                         .err = nullptr});
  EXPECT_EQ(fs::current_path(), from) << "a run never changes the working directory";
  return outcome;
}

class DryRunDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pairconv-dry-run-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(DryRunDiskTest, ForeseesWhatTheRealDiskMeets) {
  const Tree two_pairs = {{"1.in", "a\n"}, {"1.ans", "b\n"}, {"2.in", "c\n"}, {"2.ans", "d\n"}};
  const auto with = [&](Tree tree, const Tree& more) {
    tree.insert(more.begin(), more.end());
    return tree;
  };
  const struct {
    const char* name;
    Tree before;
    std::vector<std::string> arguments;
    int status;
  } situations[] = {
      {"a whole conversion", two_pairs, {"-c", "2"}, 0},
      {"a missing file", {{"1.in", "a\n"}, {"2.in", "c\n"}, {"2.ans", "d\n"}}, {"-c", "2"}, 1},
      {"an existing target file", with(two_pairs, {{".1.out", "old\n"}}), {"-c", "2"}, 1},
      {"an existing target directory", with(two_pairs, {{".2.in", "<dir>"}}), {"-c", "2"}, 1},
      {"the manifest a directory", with(two_pairs, {{".info", "<dir>"}}), {"-c", "2"}, 1},
      {"the manifest a link to a directory, replaced itself",
       with(two_pairs, {{"elsewhere", "<dir>"}, {".info", "-> elsewhere"}}),
       {"-c", "2"},
       0},
      {"a resumed conversion",
       {{".1.in", "a\n"}, {"1.ans", "b\n"}},
       {"--resume", "--count=auto"},
       0},
      {"an undo that removes the manifest",
       {{".1.in", "a\n"}, {".1.out", "b\n"}, {".info", "1\n1000\n"}},
       {"-u"},
       0},
      {"an undo that keeps it",
       {{".1.in", "a\n"}, {".1.out", "b\n"}, {".info", "4\n1000\n"}},
       {"-u", "-c", "1"},
       0},
  };
  for (const auto& s : situations) {
    const fs::path real_dir = root_ / "real";
    const fs::path dry_dir = root_ / "dry";
    make_tree(real_dir, s.before);
    make_tree(dry_dir, s.before);
    const Outcome real = run_in(real_dir, s.arguments, false);
    const Outcome dry = run_in(dry_dir, s.arguments, true);
    EXPECT_EQ(real.status, s.status) << s.name << "\n" << real.err;
    EXPECT_EQ(dry.status, real.status) << s.name;
    // Files are named from where the run started, so the messages differ
    // in the directory alone.
    const auto in_dry_dir = [&](std::string text) {
      for (std::size_t at; (at = text.find(real_dir.string())) != std::string::npos;) {
        text.replace(at, real_dir.string().size(), dry_dir.string());
      }
      return text;
    };
    EXPECT_EQ(dry.err, in_dry_dir(real.err)) << s.name;
    EXPECT_EQ(dry.out, in_dry_dir(as_foreseen(real.out))) << s.name;
    EXPECT_EQ(read_tree(dry_dir), s.before) << s.name << ": a dry run changes nothing";
    fs::remove_all(real_dir);
    fs::remove_all(dry_dir);
  }
}

}  // namespace
}  // namespace pairconv
