// A directory in memory for unit tests, behind the same Disk interface as
// the real one: names, each linked to a file number, the files' contents,
// every call recorded, and a hook that lets another process act just
// before a call (or make it fail). It can ignore letter case, as Windows
// and vfat do, so that two spellings reach one file.
#pragma once

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "disk.h"

namespace pairconv::testing {

class FakeDisk : public Disk {
 public:
  std::map<std::string, std::uint64_t> names;     // name -> file number
  std::map<std::uint64_t, std::string> contents;  // file number -> contents
  std::vector<std::string> calls;                 // every change asked for, in order
  bool ignores_case = false;
  bool changes_nothing = false;  // as the dry run's disk: changes are only checked
  DirectoryClaim claim;          // what claim_directory answers
  // Called with a call ("link a b", "unlink a", "rename a b", "replace a")
  // before it is done; a nonzero return fails the call with that error.
  std::function<SysError(const std::string& call)> before = [](const std::string&) { return 0; };

  // Files with contents of their own: "1.in" holds "1.in\n".
  explicit FakeDisk(const std::vector<std::string>& files = {}) {
    for (const std::string& name : files) {
      add(name, name + "\n");
    }
  }

  void add(const std::string& name, const std::string& data) {
    names[name] = next_file_;
    contents[next_file_++] = data;
  }

  // Every name with the contents of its file.
  [[nodiscard]] std::map<std::string, std::string> tree() const {
    std::map<std::string, std::string> result;
    for (const auto& [name, file] : names) {
      result[name] = contents.at(file);
    }
    return result;
  }

  SysError enter_directory(const std::string& dir) override {
    calls.push_back("enter " + dir);
    return 0;
  }
  DirectoryClaim claim_directory() override { return claim; }
  SysError list_directory(const std::function<void(std::string_view)>& visit) override {
    for (const auto& entry : names) {
      visit(entry.first);
    }
    return 0;
  }
  SysError identify(const char* path, FileIdentity& identity) override {
    const auto found = find(path);
    if (found == names.end()) {
      return ENOENT;
    }
    identity = {1, found->second};
    return 0;
  }
  SysError read_file_start(const char* path, std::size_t max_bytes, std::string& data) override {
    const auto found = find(path);
    if (found == names.end()) {
      return ENOENT;
    }
    data = contents[found->second].substr(0, max_bytes);
    return 0;
  }
  SysError rename_no_replace(const char* from, const char* to) override {
    if (const SysError error = record("rename " + std::string(from) + " " + to)) {
      return error;
    }
    const auto source = find(from);
    if (source == names.end()) {
      return ENOENT;
    }
    if (find(to) != names.end()) {
      return EEXIST;
    }
    if (!changes_nothing) {
      const std::uint64_t file = source->second;
      names.erase(source);
      names[to] = file;
    }
    return 0;
  }
  SysError remove_file(const char* path) override {
    if (const SysError error = record("unlink " + std::string(path))) {
      return error;
    }
    const auto found = find(path);
    if (found == names.end()) {
      return ENOENT;
    }
    if (!changes_nothing) {
      names.erase(found);
    }
    return 0;
  }
  ReplaceResult replace_file(const char* path, std::string_view data) override {
    if (const SysError error = record("replace " + std::string(path))) {
      return {.error = error};
    }
    if (changes_nothing) {
      return {};
    }
    const auto found = find(path);
    if (found != names.end()) {
      names.erase(found);
    }
    add(path, std::string(data));
    return {};
  }

  SysError link(const char* existing, const char* new_name) {
    if (const SysError error = record("link " + std::string(existing) + " " + new_name)) {
      return error;
    }
    const auto source = find(existing);
    if (source == names.end()) {
      return ENOENT;
    }
    if (find(new_name) != names.end()) {
      return EEXIST;
    }
    names[new_name] = source->second;
    return 0;
  }

  // Errors are errno values, described as the C library describes them.
  [[nodiscard]] std::string describe_error(SysError error) const override {
    return error == kNotRegularFile ? "Not a regular file" : std::strerror(error);
  }
  [[nodiscard]] bool is_not_found(SysError error) const override { return error == ENOENT; }
  [[nodiscard]] bool is_permission_denied(SysError error) const override {
    return error == EACCES || error == EPERM;
  }

 private:
  SysError record(const std::string& call) {
    calls.push_back(call);
    return before(call);
  }

  static std::string folded(std::string name) {
    for (char& c : name) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
  }

  std::map<std::string, std::uint64_t>::iterator find(const std::string& name) {
    if (!ignores_case) {
      return names.find(name);
    }
    for (auto entry = names.begin(); entry != names.end(); ++entry) {
      if (folded(entry->first) == folded(name)) {
        return entry;
      }
    }
    return names.end();
  }

  std::uint64_t next_file_ = 1;
};

}  // namespace pairconv::testing
