#include "link_rename.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "fake_disk.h"

namespace pairconv {
namespace {

using testing::FakeDisk;

// The calls of the link-then-unlink fallback, on a disk in memory.
LinkCalls link_calls(FakeDisk& disk) {
  return {
      .link = [&disk](const char* existing,
                      const char* new_name) { return disk.link(existing, new_name); },
      .unlink = [&disk](const char* path) { return disk.remove_file(path); },
      .identify = [&disk](const char* path,
                          FileIdentity& identity) { return disk.identify(path, identity); },
  };
}

// Whatever happens between the link and the unlink, no file is ever left
// under neither name, and a file under two names keeps one only when the
// unlink failed.
TEST(RenameByLink, NeverRemovesTheLastNameOfAFile) {
  const struct {
    const char* name;
    std::map<std::string, std::uint64_t> before;
    const char* meanwhile;  // a name another process removes just before the unlink
    SysError unlink_error;  // the unlink of the old name fails with this
    SysError error;
    std::map<std::string, std::uint64_t> after;
  } cases[] = {
      {"moves", {{"a", 7}}, nullptr, 0, 0, {{"b", 7}}},
      {"refuses an existing target",
       {{"a", 7}, {"b", 8}},
       nullptr,
       0,
       EEXIST,
       {{"a", 7}, {"b", 8}}},
      {"reports a missing source", {}, nullptr, 0, ENOENT, {}},
      {"old name gone before the unlink: done", {{"a", 7}}, "a", 0, 0, {{"b", 7}}},
      {"unlink fails: the link is taken back", {{"a", 7}}, nullptr, EACCES, EACCES, {{"a", 7}}},
      {"unlink fails and the old name is gone: the new one stays",
       {{"a", 7}},
       "a",
       EACCES,
       EACCES,
       {{"b", 7}}},
  };
  for (const auto& c : cases) {
    FakeDisk fake;
    fake.names = c.before;
    fake.before = [&](const std::string& call) -> SysError {
      if (call != "unlink a") {
        return 0;
      }
      if (c.meanwhile != nullptr) {
        fake.names.erase(c.meanwhile);
      }
      return c.unlink_error;
    };
    EXPECT_EQ(rename_by_link("a", "b", link_calls(fake)), c.error) << c.name;
    EXPECT_EQ(fake.names, c.after) << c.name;
  }
}

}  // namespace
}  // namespace pairconv
