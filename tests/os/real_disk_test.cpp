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

}  // namespace
}  // namespace pairconv
