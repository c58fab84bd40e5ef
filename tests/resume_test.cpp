/*
 * Runs file_state and then resume_rename on the same in-memory directory, for one row of a table
 * at a time. Looking up an identity is not recorded, so the calls compared are just the renames
 * and removals, in order. The names left at the end show whether a file was lost or replaced.
 */
#include "resume.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

namespace pairconv {
namespace {

using ::testing::ElementsAreArray;

// A directory of names, each linked to a file number, that records what is
// done to it.
struct FakeDisk {
  std::map<std::string, std::uint64_t> names;
  std::vector<std::string> calls;

  // The lambdas hold a pointer to this object, so it must stay in place for as long as the
  // returned disk is used.
  ResumeDisk disk() {
    return {
        .identify = [this](const char* path, FileIdentity& identity) -> SysError {
          const auto found = names.find(path);
          if (found == names.end()) {
            return ENOENT;
          }
          // The first field is the same for every name, so two names are one file exactly when
          // their numbers match.
          identity = {1, found->second};
          return 0;
        },
        .rename = [this](const char* from, const char* to) -> SysError {
          // Recorded before the checks, so a refused rename still counts as a call: the rows
          // ending in EEXIST and ENOENT expect it.
          calls.push_back(std::string("rename ") + from + " " + to);
          if (!names.contains(from)) {
            return ENOENT;
          }
          if (names.contains(to)) {
            return EEXIST;
          }
          names[to] = names[from];
          names.erase(from);
          return 0;
        },
        .remove = [this](const char* path) -> SysError {
          calls.push_back(std::string("remove ") + path);
          return names.erase(path) == 1 ? 0 : ENOENT;
        },
    };
  }
};

// With a and b both 7, the rename is already half done and removing a finishes it. With 7 and 8, a
// rename is tried, refused with EEXIST, and both files stay.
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
      {"done before", {{"b", 7}}, FileState::kAtTarget, {}, 0, true, {{"b", 7}}},
      {"linked under both names",
       {{"a", 7}, {"b", 7}},
       FileState::kLinkedBoth,
       {"remove a"},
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
    FakeDisk fake{c.before, {}};
    EXPECT_EQ(file_state("a", "b", fake.disk()), c.state) << c.name;
    const RenameResult result = resume_rename("a", "b", fake.disk());
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_EQ(result.already_in_place, c.already_in_place) << c.name;
    EXPECT_THAT(fake.calls, ElementsAreArray(c.calls)) << c.name;
    EXPECT_EQ(fake.names, c.after) << c.name;
  }
}

}  // namespace
}  // namespace pairconv
