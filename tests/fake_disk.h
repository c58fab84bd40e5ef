// A directory in memory for unit tests: names, each linked to a file number,
// with the calls made to it recorded and a hook that lets another process
// act just before a call (or make it fail).
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "link_rename.h"
#include "resume.h"

namespace pairconv::testing {

struct FakeDisk {
  std::map<std::string, std::uint64_t> names;
  std::vector<std::string> calls;
  // Called with the call ("link a b", "unlink a", ...) before it is done; a
  // nonzero return fails the call with that error instead.
  std::function<SysError(const std::string& call)> before = [](const std::string&) { return 0; };

  SysError identify(const char* path, FileIdentity& identity) const {
    const auto found = names.find(path);
    if (found == names.end()) {
      return ENOENT;
    }
    identity = {1, found->second};
    return 0;
  }

  SysError link(const char* existing, const char* new_name) {
    if (const SysError error = record("link " + std::string(existing) + " " + new_name)) {
      return error;
    }
    if (!names.contains(existing)) {
      return ENOENT;
    }
    if (names.contains(new_name)) {
      return EEXIST;
    }
    names[new_name] = names[existing];
    return 0;
  }

  SysError unlink(const char* path) {
    if (const SysError error = record("unlink " + std::string(path))) {
      return error;
    }
    return names.erase(path) == 1 ? 0 : ENOENT;
  }

  // The no-replace rename, as one step.
  SysError rename(const char* from, const char* to) {
    if (const SysError error = record("rename " + std::string(from) + " " + to)) {
      return error;
    }
    if (!names.contains(from)) {
      return ENOENT;
    }
    if (names.contains(to)) {
      return EEXIST;
    }
    names[to] = names[from];
    names.erase(from);
    return 0;
  }

  LinkCalls link_calls() {
    return {
        .link = [this](const char* existing,
                       const char* new_name) { return link(existing, new_name); },
        .unlink = [this](const char* path) { return unlink(path); },
        .identify = [this](const char* path,
                           FileIdentity& identity) { return identify(path, identity); },
    };
  }

  ResumeDisk resume_disk() {
    return {
        .identify = [this](const char* path,
                           FileIdentity& identity) { return identify(path, identity); },
        .rename = [this](const char* from, const char* to) { return rename(from, to); },
        .remove = [this](const char* path) { return unlink(path); },
    };
  }

 private:
  SysError record(const std::string& call) {
    calls.push_back(call);
    return before(call);
  }
};

}  // namespace pairconv::testing
