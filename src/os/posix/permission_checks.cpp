// The kernel's checks before a change of a directory entry, made without
// changing anything.
#include "permission_checks.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

#include <array>
#include <cerrno>
#include <cstring>

namespace pairconv {

namespace {

// Whether this process may rename or remove other users' files in a sticky
// directory (CAP_FOWNER, which root has).
bool overrides_sticky_rule() {
#if defined(__linux__)
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> capabilities{};
  if (::syscall(SYS_capget, &header, capabilities.data()) == 0) {
    return (capabilities[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
  }
#endif
  return ::geteuid() == 0;
}

SysError sticky_rule(const DirectoryFacts& directory, const struct stat& entry) {
  if (directory.status_error != 0) {
    return directory.status_error;
  }
  if ((directory.status.st_mode & S_ISVTX) == 0) {
    return 0;
  }
  const uid_t user = ::geteuid();
  if (entry.st_uid != user && directory.status.st_uid != user && !overrides_sticky_rule()) {
    return EPERM;
  }
  return 0;
}

}  // namespace

std::string directory_of(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    return ".";
  }
  if (slash == path) {
    return "/";
  }
  return {path, slash};
}

DirectoryFacts DirectoryFacts::look_up(const std::string& directory) {
  DirectoryFacts facts;
  struct statvfs filesystem {};
  if (::statvfs(directory.c_str(), &filesystem) == 0 && (filesystem.f_flag & ST_RDONLY) != 0) {
    facts.filesystem = EROFS;
  }
  facts.access = ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
  facts.status_error = ::stat(directory.c_str(), &facts.status) != 0 ? errno : 0;
  return facts;
}

SysError check_entry_change(const char* path, const DirectoryFacts& directory, bool may_be_missing,
                            struct stat& entry, bool& exists,
                            SysError (*after_lookup)(const char* path, const char* other),
                            const char* other) {
  exists = false;
  if (directory.filesystem != 0) {
    return directory.filesystem;
  }
  if (::lstat(path, &entry) != 0) {
    // Only creating the entry is left to check.
    return errno == ENOENT && may_be_missing ? directory.access : errno;
  }
  exists = true;
  if (after_lookup != nullptr) {
    if (const SysError error = after_lookup(path, other); error != 0) {
      return error;
    }
  }
  if (directory.access != 0) {
    return directory.access;
  }
  return sticky_rule(directory, entry);
}

SysError check_target_free(const char* /*from*/, const char* to) {
  struct stat target {};
  if (::lstat(to, &target) == 0) {
    return EEXIST;
  }
  return errno == ENOENT ? 0 : errno;
}

SysError check_replace(const char* path, std::optional<mode_t>& kept_mode) {
  kept_mode.reset();
  struct stat existing {};
  bool exists = false;
  if (const SysError error = check_entry_change(path, DirectoryFacts::look_up(directory_of(path)),
                                                true, existing, exists);
      error != 0 || !exists) {
    return error;
  }
  if (S_ISDIR(existing.st_mode)) {
    return EISDIR;
  }
  if (S_ISREG(existing.st_mode)) {
    // Whoever write-protected the file did so on purpose.
    if (::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) {
      return errno;
    }
    kept_mode = existing.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
  }
  return 0;
}

SysError check_remove(const char* path, const DirectoryFacts& directory) {
  struct stat existing {};
  bool exists = false;
  if (const SysError error = check_entry_change(path, directory, false, existing, exists);
      error != 0) {
    return error;
  }
  return S_ISDIR(existing.st_mode) ? EISDIR : 0;
}

}  // namespace pairconv
