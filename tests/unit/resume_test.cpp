#include "resume.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "fake_disk.h"

namespace pairconv {
namespace {

using ::testing::ElementsAreArray;
using testing::FakeDisk;

// The rename is tried first; the disk is looked at only when it fails.
TEST(ResumeRename, EachStateOnDiskGetsItsStep) {
  const struct {
    const char* name;
    std::map<std::string, std::uint64_t> before;
    FileState state;
    std::vector<std::string> calls;
    SysError error;
    bool already_in_place;
    std::map<std::string, std::uint64_t> after;
  } cases[] = {
      {"still to do", {{"a", 7}}, FileState::kAtSource, {"rename a b"}, 0, false, {{"b", 7}}},
      {"done before", {{"b", 7}}, FileState::kAtTarget, {"rename a b"}, 0, true, {{"b", 7}}},
      {"linked under both names",
       {{"a", 7}, {"b", 7}},
       FileState::kLinkedBoth,
       {"rename a b", "unlink a"},
       0,
       false,
       {{"b", 7}}},
      {"two different files",
       {{"a", 7}, {"b", 8}},
       FileState::kUnclear,
       {"rename a b"},
       EEXIST,
       false,
       {{"a", 7}, {"b", 8}}},
      {"neither", {}, FileState::kUnclear, {"rename a b"}, ENOENT, false, {}},
  };
  for (const auto& c : cases) {
    FakeDisk fake;
    fake.names = c.before;
    EXPECT_EQ(file_state("a", "b", fake), c.state) << c.name;
    const RenameResult result = resume_rename("a", "b", fake);
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_EQ(result.already_in_place, c.already_in_place) << c.name;
    EXPECT_THAT(fake.calls, ElementsAreArray(c.calls)) << c.name;
    EXPECT_EQ(fake.names, c.after) << c.name;
  }
}

// Where the filesystem gives each name a number of its own (sshfs), the
// two names a stopped link-then-unlink leaves are one file by their bytes;
// two files that differ stay apart, and the rename fails as it did. Where
// the numbers are the filesystem's own, a copy is another file.
TEST(ResumeRename, NamesNumberedApartAreOneFileWhenTheirBytesAgree) {
  const struct {
    bool numbered_apart;
    bool same_bytes;
    bool one_file;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    FakeDisk fake;
    fake.names_numbered_apart = c.numbered_apart;
    fake.add("a", "data\n");
    fake.add("b", c.same_bytes ? "data\n" : "other\n");
    EXPECT_EQ(file_state("a", "b", fake),
              c.one_file ? FileState::kLinkedBoth : FileState::kUnclear);
    const RenameResult result = resume_rename("a", "b", fake);
    EXPECT_EQ(result.error, c.one_file ? 0 : EEXIST);
    EXPECT_EQ(fake.names.count("a"), c.one_file ? 0U : 1U);
    EXPECT_EQ(fake.tree().at("b"), c.same_bytes ? "data\n" : "other\n");
  }
}

// Another process (a rename by link and unlink of its own) acts on a file
// that has both names just as the resumed rename comes to it: whatever it
// does, the file keeps at least one name.
TEST(ResumeRename, NeverRemovesTheLastNameOfAFileAnotherProcessMoves) {
  const struct {
    const char* name;
    const char* meanwhile;  // what the other process does before the removal
    SysError removal_error;
    SysError error;
  } cases[] = {
      {"the other process removed the old name first", "a", 0, 0},
      {"the removal fails", nullptr, EACCES, EACCES},
  };
  for (const auto& c : cases) {
    FakeDisk fake;
    fake.names = {{"a", 7}, {"b", 7}};
    fake.before = [&](const std::string& call) -> SysError {
      if (call == "unlink a" && c.meanwhile != nullptr) {
        fake.names.erase(c.meanwhile);
      }
      return call == "unlink a" ? c.removal_error : 0;
    };
    const RenameResult result = resume_rename("a", "b", fake);
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_TRUE(fake.names.contains("b")) << c.name;
  }
}

}  // namespace
}  // namespace pairconv
