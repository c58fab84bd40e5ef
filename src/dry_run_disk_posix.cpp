// The dry run's changes on POSIX systems: what the kernel would check.
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "dry_run_disk.h"
#include "permission_checks_posix.h"

namespace pairconv {

// What a rename's check asks about the directory of every file. A dry run
// changes nothing, so these are looked up once for the directory and kept
// while the checks ask about the same one: a pass costs two lstat calls a
// file.
struct DryRunDisk::DirectoryFacts {
  bool known = false;
  std::string path;
  SysError filesystem = 0;  // check_writable_filesystem
  SysError access = 0;      // check_directory_writable
  SysError status_error = 0;
  struct stat status {};  // for the sticky rule

  const DirectoryFacts& of(const std::string& directory) {
    if (!known || path != directory) {
      known = true;
      path = directory;
      filesystem = check_writable_filesystem(directory);
      access = check_directory_writable(directory);
      status_error = ::stat(directory.c_str(), &status) != 0 ? errno : 0;
    }
    return *this;
  }
};

DryRunDisk::DryRunDisk() : facts_(std::make_unique<DirectoryFacts>()) {}

DryRunDisk::~DryRunDisk() = default;

SysError DryRunDisk::rename_no_replace(const char* from, const char* to) {
  const std::string from_directory = directory_of(from);
  const std::string to_directory = directory_of(to);
  const DirectoryFacts& facts = facts_->of(from_directory);
  if (facts.filesystem != 0) {
    return facts.filesystem;
  }
  struct stat source {};
  if (::lstat(from, &source) != 0) {
    return errno;
  }
  struct stat target {};
  if (::lstat(to, &target) == 0) {
    return EEXIST;
  }
  if (errno != ENOENT) {
    return errno;
  }
  // The source leaves its directory, then the target joins its own.
  if (facts.access != 0) {
    return facts.access;
  }
  if (const SysError error =
          facts.status_error != 0 ? facts.status_error : sticky_rule(facts.status, source);
      error != 0) {
    return error;
  }
  return to_directory == from_directory ? 0 : check_directory_writable(to_directory);
}

SysError DryRunDisk::remove_file(const char* path) {
  const std::string directory = directory_of(path);
  if (const SysError error = check_writable_filesystem(directory); error != 0) {
    return error;
  }
  struct stat existing {};
  if (::lstat(path, &existing) != 0) {
    return errno;
  }
  if (const SysError error = check_directory_writable(directory); error != 0) {
    return error;
  }
  if (const SysError error = check_sticky_rule(directory, existing); error != 0) {
    return error;
  }
  return S_ISDIR(existing.st_mode) ? EISDIR : 0;
}

ReplaceResult DryRunDisk::replace_file(const char* path, std::string_view) {
  std::optional<mode_t> kept_mode;
  return {.error = check_replace(path, kept_mode)};
}

}  // namespace pairconv
