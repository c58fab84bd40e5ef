#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dry_run_disk.h"
#include "filesystem_traits.h"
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

// Where the filesystem's numbers are its own (this test's directory), two
// numbers are two files however alike their bytes: a copy is never taken
// for the other name of a stopped rename.
TEST_F(SameContents, ACopyOnALocalFilesystemIsAnotherFile) {
  write("a", "data\n");
  write("copy", "data\n");
  RealDisk disk;
  ASSERT_EQ(disk.enter_directory(dir_.string()), 0);
  EXPECT_FALSE(disk.same_contents("a", "copy"));
  EXPECT_FALSE(DryRunDisk().same_contents(path("a").c_str(), path("copy").c_str()));
}

// The bytes are compared to the end of the longer file, across chunks.
TEST_F(SameContents, BytesAreComparedToTheirEnds) {
  const std::string large(200000, 'x');
  write("a", "data\n");
  write("copy", "data\n");
  write("other", "date\n");
  write("longer", "data\n\n");
  write("large", large.c_str());
  write("large copy", large.c_str());
  write("large other", (large.substr(0, 150000) + "y" + large.substr(150001)).c_str());
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {{"a", "copy", true},           {"a", "other", false},
               {"a", "longer", false},        {"longer", "a", false},
               {"large", "large copy", true}, {"large", "large other", false}};
  for (const auto& c : cases) {
    const int a = ::open(path(c.a).c_str(), O_RDONLY);
    const int b = ::open(path(c.b).c_str(), O_RDONLY);
    EXPECT_EQ(same_bytes(a, b), c.same) << c.a << " / " << c.b;
    EXPECT_FALSE(numbers_cannot_tell(a, b)) << "one local filesystem";
    ::close(a);
    ::close(b);
  }
}

}  // namespace
}  // namespace pairconv
