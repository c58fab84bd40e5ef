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
#include <memory>
#include <string>
#include <vector>

#include "disk.h"
#include "name_files.h"

namespace pairconv::testing {

// The names of pairs 1 to `count`: 1.in, 1.ans, 2.in, ...
inline std::vector<std::string> pairs(int count) {
  std::vector<std::string> names;
  for (int pair = 1; pair <= count; ++pair) {
    names.push_back(std::to_string(pair) + ".in");
    names.push_back(std::to_string(pair) + ".ans");
  }
  return names;
}

// The files of a directory, name -> contents, as the tests compare them.
using Tree = std::map<std::string, std::string>;

// Pairs 1 to `count` as a set starts: each file holding its own name.
inline Tree original_tree(int count) {
  Tree tree;
  for (const std::string& name : pairs(count)) {
    tree[name] = name + "\n";
  }
  return tree;
}

// The same pairs converted, with their manifest.
inline Tree converted_tree(int count) {
  Tree tree;
  for (int pair = 1; pair <= count; ++pair) {
    const std::string n = std::to_string(pair);
    tree["." + n + ".in"] = n + ".in\n";
    tree["." + n + ".out"] = n + ".ans\n";
  }
  tree[".info"] = std::to_string(count) + "\n1000\n";
  return tree;
}

// A disk in memory whose errors are errno values, told as the C library
// tells them.
class DiskOfErrnoValues : public Disk {
 public:
  [[nodiscard]] std::string describe_error(SysError error) const override {
    return error == kNotRegularFile ? "Not a regular file" : std::strerror(error);
  }
  [[nodiscard]] bool is_not_found(SysError error) const override { return error == ENOENT; }
  [[nodiscard]] bool is_permission_denied(SysError error) const override {
    return error == EACCES || error == EPERM;
  }
  [[nodiscard]] bool is_already_exists(SysError error) const override { return error == EEXIST; }
};

class FakeDisk : public DiskOfErrnoValues {
 public:
  std::map<std::string, std::uint64_t> names;     // name -> file number
  std::map<std::uint64_t, std::string> contents;  // file number -> contents
  std::vector<std::string> calls;                 // every change asked for, in order
  bool ignores_case = false;
  bool changes_nothing = false;  // as the dry run's disk: changes are only checked
  DirectoryClaim claim;          // what claim_directory answers
  // Called with a call ("link a b", "unlink a", "rename a b", "replace a",
  // "prepare a", and "list" for a listing of the directory)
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

  // Every file of `tree`, with its contents.
  void add(const std::map<std::string, std::string>& tree) {
    for (const auto& [name, data] : tree) {
      add(name, data);
    }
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
    if (const SysError error = before("list")) {
      return error;
    }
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

  // As a filesystem that numbers each name apart (sshfs): two names with
  // the same bytes are one file.
  bool names_numbered_apart = false;
  bool same_contents(const char* a, const char* b) override {
    if (!names_numbered_apart) {
      return false;
    }
    const auto first = find(a);
    const auto second = find(b);
    if (first == names.end() || second == names.end()) {
      return false;
    }
    const auto first_data = contents.find(first->second);
    const auto second_data = contents.find(second->second);
    return first_data != contents.end() && second_data != contents.end() &&
           first_data->second == second_data->second;
  }

  SysError write_new_file(const char* path, std::string_view data) override {
    if (const SysError error = record("write new " + std::string(path))) {
      return error;
    }
    if (find(path) != names.end()) {
      return EEXIST;
    }
    if (!changes_nothing) {
      add(path, std::string(data));
    }
    return 0;
  }

  // Fails as `before` says, as the real disk fails for want of descriptors.
  SysError prepare_replacement(const char* path) override {
    return before("prepare " + std::string(path));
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

// Directories in memory, each a FakeDisk, for runs with directory operands:
// each disk it makes works in the one directory it enters. `aliases` are
// other names of a directory (a/, a link to it).
class FakeArchive {
 public:
  std::map<std::string, std::unique_ptr<FakeDisk>> directories;
  std::map<std::string, std::string> aliases;  // other name -> name

  FakeDisk& add(const std::string& name, const std::vector<std::string>& files) {
    return *(directories[name] = std::make_unique<FakeDisk>(files));
  }

  std::function<std::unique_ptr<Disk>()> new_disk() {
    return [this] { return std::make_unique<DiskInArchive>(*this); };
  }

 private:
  class DiskInArchive : public Disk {
   public:
    explicit DiskInArchive(FakeArchive& archive) : archive_(archive) {}

    SysError enter_directory(const std::string& dir) override {
      const auto alias = archive_.aliases.find(dir);
      name_ = alias != archive_.aliases.end() ? alias->second : dir;
      const auto found = archive_.directories.find(name_);
      if (found == archive_.directories.end()) {
        return ENOENT;
      }
      disk_ = found->second.get();
      return 0;
    }
    DirectoryClaim claim_directory() override { return disk_->claim_directory(); }
    SysError list_directory(const std::function<void(std::string_view)>& visit) override {
      return disk_->list_directory(visit);
    }
    SysError identify(const char* path, FileIdentity& identity) override {
      if (std::string_view(path) == ".") {
        identity = {2, static_cast<std::uint64_t>(std::distance(archive_.directories.begin(),
                                                                archive_.directories.find(name_)))};
        return 0;
      }
      return disk_->identify(path, identity);
    }
    SysError read_file_start(const char* path, std::size_t max_bytes, std::string& data) override {
      return disk_->read_file_start(path, max_bytes, data);
    }
    SysError rename_no_replace(const char* from, const char* to) override {
      return disk_->rename_no_replace(from, to);
    }
    SysError remove_file(const char* path) override { return disk_->remove_file(path); }
    ReplaceResult replace_file(const char* path, std::string_view data) override {
      return disk_->replace_file(path, data);
    }
    SysError write_new_file(const char* path, std::string_view data) override {
      return disk_->write_new_file(path, data);
    }
    SysError prepare_replacement(const char* path) override {
      return disk_->prepare_replacement(path);
    }
    [[nodiscard]] bool is_already_exists(SysError error) const override { return error == EEXIST; }
    [[nodiscard]] std::string describe_error(SysError error) const override {
      return std::strerror(error);
    }
    [[nodiscard]] bool is_not_found(SysError error) const override { return error == ENOENT; }
    [[nodiscard]] bool is_permission_denied(SysError error) const override {
      return error == EACCES || error == EPERM;
    }

   private:
    FakeArchive& archive_;
    std::string name_;
    FakeDisk* disk_ = nullptr;
  };
};

// Files of names in memory, for --files0-from; the lists a run writes go to
// the archive's directory "." (or where they are named).
class FakeNameFiles : public NameFiles {
 public:
  std::map<std::string, std::string> files;

  SysError read_all(const std::string& path, std::string& contents) override {
    const auto found = files.find(path);
    if (found == files.end()) {
      return ENOENT;
    }
    contents = found->second;
    return 0;
  }
  // Where new lists go: the working directory alone, unless a test says.
  std::vector<std::string> directories{""};
  [[nodiscard]] std::vector<std::string> new_list_directories() const override {
    return directories;
  }
  [[nodiscard]] std::string describe_error(SysError error) const override {
    return std::strerror(error);
  }
};

}  // namespace pairconv::testing
