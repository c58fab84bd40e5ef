// The kernel's checks before a change of a directory entry, made without
// changing anything.
#include "permission_checks.h"
#include "descriptors.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace pairconv {

namespace {

// Whether this process has the capability `capability` (CAP_FOWNER, say),
// which root has.
bool has_capability([[maybe_unused]] int capability) {
#if defined(__linux__)
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> capabilities{};
  if (::syscall(SYS_capget, &header, capabilities.data()) == 0) {
    return (capabilities[CAP_TO_INDEX(capability)].effective & CAP_TO_MASK(capability)) != 0;
  }
#endif
  return ::geteuid() == 0;
}

// Whether this process may rename or remove other users' files in a sticky
// directory.
bool overrides_sticky_rule() {
  return has_capability(CAP_FOWNER);
}

// The append-only and immutable attributes of a directory (chattr +a, +i),
// where the filesystem has them, read through `descriptor` or, when it is
// -1, through one opened for the purpose.
void read_attributes([[maybe_unused]] const std::string& directory, [[maybe_unused]] int descriptor,
                     [[maybe_unused]] DirectoryFacts& facts) {
#if defined(__linux__)
  const int fd = descriptor >= 0 ? descriptor : opened_holding_descriptors([&] {
    return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  });
  if (fd < 0) {
    return;
  }
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    facts.append_only = (flags & FS_APPEND_FL) != 0;
    // Writing to an immutable directory is refused before its mode is looked at.
    if ((flags & FS_IMMUTABLE_FL) != 0) {
      facts.access = EPERM;
    }
  }
  if (fd != descriptor) {
    ::close(fd);
  }
#endif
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

DirectoryFacts DirectoryFacts::look_up(const std::string& directory, int descriptor) {
  DirectoryFacts facts;
  struct statvfs filesystem {};
  const int filesystem_read = descriptor >= 0 ? ::fstatvfs(descriptor, &filesystem)
                                              : ::statvfs(directory.c_str(), &filesystem);
  if (filesystem_read == 0 && (filesystem.f_flag & ST_RDONLY) != 0) {
    facts.filesystem = EROFS;
  }
  facts.access = ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
  const int status_read = descriptor >= 0 ? ::fstat(descriptor, &facts.status)
                                          : ::stat(directory.c_str(), &facts.status);
  facts.status_error = status_read != 0 ? errno : 0;
  read_attributes(directory, descriptor, facts);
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
  if (directory.append_only) {
    return EPERM;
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

SysError check_replace(const char* path, const DirectoryFacts& directory,
                       std::optional<struct stat>& replaced) {
  replaced.reset();
  struct stat existing {};
  bool exists = false;
  if (const SysError error = check_entry_change(path, directory, true, existing, exists);
      error != 0) {
    return error;
  }
  // The temporary file, once written, could not be renamed over the old one.
  if (directory.append_only) {
    return EPERM;
  }
  if (!exists) {
    return 0;
  }
  if (S_ISDIR(existing.st_mode)) {
    return EISDIR;
  }
  if (S_ISREG(existing.st_mode)) {
    // Whoever write-protected the file did so on purpose.
    if (::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) {
      return errno;
    }
    replaced = existing;
  }
  return 0;
}

bool may_give_file_to(const Ownership& owner) {
  if (has_capability(CAP_CHOWN)) {
    return true;
  }
  if (owner.user != ::geteuid()) {
    return false;
  }
  if (owner.group == ::getegid()) {
    return true;
  }
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  groups.resize(static_cast<std::size_t>(std::max(count, 0)));
  return std::find(groups.begin(), groups.end(), static_cast<gid_t>(owner.group)) != groups.end();
}

Ownership new_file_owner(const DirectoryFacts& directory) {
  const bool inherits_group =
      directory.status_error == 0 && (directory.status.st_mode & S_ISGID) != 0;
  return {.user = ::geteuid(), .group = inherits_group ? directory.status.st_gid : ::getegid()};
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
