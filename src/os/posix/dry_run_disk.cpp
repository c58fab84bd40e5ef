// The dry run's changes on POSIX systems: what the kernel would check.
#include "dry_run_disk.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "permission_checks.h"

namespace pairconv {

// The facts of the last directory looked at. A dry run changes nothing, so
// they hold while the checks ask about the same one: a pass costs two lstat
// calls a file.
struct DryRunDisk::DirectoryFacts {
  bool known = false;
  std::string path;
  pairconv::DirectoryFacts facts;

  const pairconv::DirectoryFacts& of(const std::string& directory) {
    if (!known || path != directory) {
      known = true;
      path = directory;
      facts = pairconv::DirectoryFacts::look_up(directory);
    }
    return facts;
  }
};

DryRunDisk::DryRunDisk() : facts_(std::make_unique<DirectoryFacts>()) {}

DryRunDisk::~DryRunDisk() = default;

SysError DryRunDisk::rename_no_replace(const char* from_name, const char* to_name) {
  const std::string from_path = reads_.path_of(from_name);
  const std::string to_path = reads_.path_of(to_name);
  const char* from = from_path.c_str();
  const char* to = to_path.c_str();
  const std::string from_directory = directory_of(from);
  const std::string to_directory = directory_of(to);
  struct stat source {};
  bool exists = false;
  // The source leaves its directory, then the target joins its own.
  if (const SysError error = check_entry_change(from, facts_->of(from_directory), false, source,
                                                exists, check_target_free, to);
      error != 0) {
    return error;
  }
  return to_directory == from_directory ? 0 : facts_->of(to_directory).access;
}

SysError DryRunDisk::remove_file(const char* name) {
  const std::string path = reads_.path_of(name);
  return check_remove(path.c_str(), facts_->of(directory_of(path.c_str())));
}

ReplaceResult DryRunDisk::replace_file(const char* name, std::string_view contents) {
  const std::string full_path = reads_.path_of(name);
  const char* path = full_path.c_str();
  const pairconv::DirectoryFacts& directory = facts_->of(directory_of(path));
  std::optional<struct stat> replaced;
  if (const SysError error = check_replace(path, directory, replaced); error != 0) {
    return {.error = error};
  }
  // A file-size limit (ulimit -f) below the contents' size fails the write.
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < contents.size()) {
    return {.error = EFBIG};
  }
  if (!replaced) {
    return {};
  }
  // Who will own the new file: the old owner and group where this user may
  // give them, else this user, with the old group where it is one of theirs.
  const Ownership before{replaced->st_uid, replaced->st_gid};
  Ownership after = before;
  if (!may_give_file_to(before)) {
    after = new_file_owner(directory);
    if (may_give_file_to({after.user, before.group})) {
      after.group = before.group;
    }
  }
  return {.owner_before = before, .owner_after = after};
}

}  // namespace pairconv
