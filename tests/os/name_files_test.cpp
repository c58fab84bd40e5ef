#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "list_files.h"
#include "process_setup.h"
#include "real_disk.h"
#include "system_name_files.h"

namespace pairconv {
namespace {

namespace fs = std::filesystem;

// Each test works in a directory of its own, and puts back the working
// directory and $TMPDIR it found.
class NewListFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pairconv-lists-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    started_in_ = fs::current_path();
    if (const char* temporary = std::getenv("TMPDIR")) {
      temporary_ = temporary;
    }
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(started_in_);
    if (temporary_) {
      ::setenv("TMPDIR", temporary_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    fs::remove_all(dir_);
  }

  // A new list made as a run makes it: through the real disk, in the first
  // of the directories the system names that takes it.
  std::string write_new(const std::string& stem, std::string_view contents, std::string& path) {
    ListWriter writer([] { return std::make_unique<RealDisk>(); }, conventions_, changed_);
    return writer.write_new(SystemNameFiles().new_list_directories(), stem, contents, path);
  }

  static std::string read(const fs::path& path) {
    std::ostringstream contents;
    contents << std::ifstream(path).rdbuf();
    return contents.str();
  }

  fs::path dir_;
  fs::path started_in_;
  std::optional<std::string> temporary_;
  Conventions conventions_ = native_conventions();
  ChangedFilesystems changed_;
};

TEST_F(NewListFile, TakesTheFirstFreeNumberAndReplacesNothing) {
  std::ofstream(dir_ / ".list.1") << "someone else's";
  std::string path;
  ASSERT_EQ(write_new(".list", std::string("a\0b\0", 4), path), "");
  EXPECT_EQ(path, ".list.2");
  EXPECT_EQ(read(dir_ / ".list.2"), std::string("a\0b\0", 4));
  EXPECT_EQ(read(dir_ / ".list.1"), "someone else's");
  // Written through a temporary file, which is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// A working directory that cannot take the list (here one removed while
// pairconv is in it) leaves it to $TMPDIR, and a $TMPDIR that cannot
// either leaves it to /tmp.
TEST_F(NewListFile, GoesWhereItCanBeWrittenInTurn) {
  fs::create_directory(dir_ / "gone");
  fs::current_path(dir_ / "gone");
  fs::remove(dir_ / "gone");
  fs::create_directory(dir_ / "temporary");
  ::setenv("TMPDIR", (dir_ / "temporary").c_str(), 1);
  std::string path;
  ASSERT_EQ(write_new(".list", "a", path), "");
  EXPECT_EQ(fs::path(path), dir_ / "temporary" / ".list.1");

  ::setenv("TMPDIR", (dir_ / "missing").c_str(), 1);
  const std::string stem = ".pairconv-lists-test-" + std::to_string(::getpid());
  ASSERT_EQ(write_new(stem, "b", path), "");
  EXPECT_EQ(fs::path(path).parent_path(), "/tmp");
  EXPECT_EQ(read(path), "b");
  fs::remove(path);
}

}  // namespace
}  // namespace pairconv
