#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dry_run_disk.h"
#include "real_disk.h"

namespace pairconv {
namespace {

namespace fs = std::filesystem;

class NoReplaceRename : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pairconv-rename-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }
  void write(const char* name, const char* contents) const {
    std::ofstream(dir_ / name) << contents;
  }
  std::string read(const char* name) const {
    std::ostringstream contents;
    contents << std::ifstream(dir_ / name).rdbuf();
    return contents.str();
  }

  fs::path dir_;
};

// The rename must move a file, refuse an existing target leaving both files
// as they were, and report a missing source.
TEST_F(NoReplaceRename, MovesRefusesAndReports) {
  RealDisk disk;
  write("a", "first\n");
  write("b", "second\n");
  EXPECT_EQ(disk.rename_no_replace(path("a").c_str(), path("b").c_str()), EEXIST);
  EXPECT_EQ(read("a"), "first\n");
  EXPECT_EQ(read("b"), "second\n");

  EXPECT_EQ(disk.rename_no_replace(path("a").c_str(), path("c").c_str()), 0);
  EXPECT_FALSE(fs::exists(dir_ / "a"));
  EXPECT_EQ(read("c"), "first\n");

  EXPECT_EQ(disk.rename_no_replace(path("a").c_str(), path("d").c_str()), ENOENT);
  EXPECT_EQ(DryRunDisk().rename_no_replace(path("c").c_str(), path("b").c_str()), EEXIST);
}

using FileRemoval = NoReplaceRename;

// The dry run of an undo foresees the removal of .info: its disk must name
// what unlink meets, and look at a link itself, as unlink does.
TEST_F(FileRemoval, ProbeTellsWhatRemovingMeets) {
  fs::create_directory(dir_ / "directory");
  fs::create_directory_symlink("directory", dir_ / "link");
  write("file", "data\n");
  const struct {
    const char* name;
    int error;
  } cases[] = {{"missing", ENOENT}, {"directory", EISDIR}, {"link", 0}, {"file", 0}};
  RealDisk disk;
  for (const auto& c : cases) {
    EXPECT_EQ(DryRunDisk().remove_file(path(c.name).c_str()), c.error) << c.name;
    EXPECT_EQ(disk.remove_file(path(c.name).c_str()), c.error) << c.name;
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "directory"));
}

using SameContents = NoReplaceRename;

// Two names are taken for one file by their bytes only when both are
// regular files that hold exactly the same bytes; a file past one read's
// chunk compares to its end.
TEST_F(SameContents, OnlyRegularFilesWithTheSameBytes) {
  const std::string large(200000, 'x');
  write("a", "data\n");
  write("copy", "data\n");
  write("other", "date\n");
  write("longer", "data\n\n");
  write("large", large.c_str());
  write("large copy", large.c_str());
  write("large other", (large.substr(0, 150000) + "y" + large.substr(150001)).c_str());
  fs::create_symlink("a", dir_ / "link");
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"a", "copy", true},    {"a", "other", false},         {"a", "longer", false},
      {"longer", "a", false}, {"large", "large copy", true}, {"large", "large other", false},
      {"a", "link", false},   {"a", "missing", false},       {"missing", "a", false}};
  RealDisk disk;
  ASSERT_EQ(disk.enter_directory(dir_.string()), 0);
  for (const auto& c : cases) {
    EXPECT_EQ(disk.same_contents(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(DryRunDisk().same_contents(path(c.a).c_str(), path(c.b).c_str()), c.same)
        << c.a << " / " << c.b;
  }
}

}  // namespace
}  // namespace pairconv
