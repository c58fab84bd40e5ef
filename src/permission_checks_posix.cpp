// The kernel's checks before a change of a directory entry, made without
// changing anything.
#include "permission_checks_posix.h"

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
  // Pid 0 asks about the calling thread.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> capabilities{};
  if (::syscall(SYS_capget, &header, capabilities.data()) == 0) {
    // Version 3 splits the capability set into 32-bit words; CAP_FOWNER, number 3, is mask 8 in
    // the first.
    return (capabilities[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
  }
#endif
  // Reached off Linux, or when capget fails.
  return ::geteuid() == 0;
}

}  // namespace

// Cuts at the last slash: "a/b" gives "a", "/b" gives "/", and "a/" gives "a".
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

SysError check_writable_filesystem(const std::string& directory) {
  struct statvfs filesystem {};
  // A failed statvfs passes as writable here, which leaves a missing directory for
  // check_directory_writable to report.
  if (::statvfs(directory.c_str(), &filesystem) == 0 && (filesystem.f_flag & ST_RDONLY) != 0) {
    return EROFS;
  }
  return 0;
}

SysError check_directory_writable(const std::string& directory) {
  // Without AT_EACCESS the real IDs would be tested, and these differ from the effective ones in a
  // set-user-ID program.
  return ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

SysError sticky_rule(const struct stat& directory_status, const struct stat& entry) {
  if ((directory_status.st_mode & S_ISVTX) == 0) {
    return 0;
  }
  const uid_t user = ::geteuid();
  // The privilege is looked up only when neither owner matches.
  if (entry.st_uid != user && directory_status.st_uid != user && !overrides_sticky_rule()) {
    return EPERM;
  }
  return 0;
}

SysError check_sticky_rule(const std::string& directory, const struct stat& entry) {
  struct stat directory_status {};
  // stat, not lstat: where the directory is reached through a link, the target's mode and owner
  // count.
  if (::stat(directory.c_str(), &directory_status) != 0) {
    return errno;
  }
  return sticky_rule(directory_status, entry);
}

SysError check_replace(const char* path, std::optional<mode_t>& kept_mode) {
  // Cleared first, so that an early return cannot leave the caller an old value.
  kept_mode.reset();
  const std::string directory = directory_of(path);
  if (const SysError error = check_writable_filesystem(directory); error != 0) {
    return error;
  }
  if (const SysError error = check_directory_writable(directory); error != 0) {
    return error;
  }
  struct stat existing {};
  if (::lstat(path, &existing) != 0) {
    // Nothing to replace is a success, with kept_mode left empty.
    return errno == ENOENT ? 0 : errno;
  }
  if (const SysError error = check_sticky_rule(directory, existing); error != 0) {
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
    // Drops the file type and the set-ID and sticky bits: 0104755 becomes 0755.
    kept_mode = existing.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
  }
  return 0;
}

}  // namespace pairconv
