// The platform layer on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "link_rename.h"
#include "platform.h"

namespace pairconv {

namespace {

// Retries a system call that a signal interrupted.
template <typename Call>
auto retry_on_eintr(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

SysError write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = retry_on_eintr([&] { return ::write(fd, data.data(), data.size()); });
    if (written < 0) {
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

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

// The checks below tell what a rename, replacement or removal would meet,
// in the order the kernel meets it, so that a dry run reports the very error
// the real call would return.

// A filesystem mounted read-only refuses any change first.
SysError check_writable_filesystem(const std::string& directory) {
  struct statvfs filesystem {};
  if (::statvfs(directory.c_str(), &filesystem) == 0 && (filesystem.f_flag & ST_RDONLY) != 0) {
    return EROFS;
  }
  return 0;
}

// Adding, renaming or removing an entry needs write and search permission on
// its directory, as the effective user.
SysError check_directory_writable(const std::string& directory) {
  return ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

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

// In a sticky directory (mode 1777, like /tmp) only the owner of a file or
// of the directory, or a privileged user, may rename, replace or remove it.
SysError sticky_rule(const struct stat& directory_status, const struct stat& entry) {
  if ((directory_status.st_mode & S_ISVTX) == 0) {
    return 0;
  }
  const uid_t user = ::geteuid();
  if (entry.st_uid != user && directory_status.st_uid != user && !overrides_sticky_rule()) {
    return EPERM;
  }
  return 0;
}

SysError check_sticky_rule(const std::string& directory, const struct stat& entry) {
  struct stat directory_status {};
  if (::stat(directory.c_str(), &directory_status) != 0) {
    return errno;
  }
  return sticky_rule(directory_status, entry);
}

// Everything replace_file_atomically would meet before it writes a byte, and
// so all its dry run can know. A temporary file is made in the directory and
// renamed over `path`, looked at without following a symbolic link: a link
// is replaced itself, a directory cannot be, and an existing regular file
// must be writable by the effective user, as it would have to be for opening
// it to write. On success `kept_mode` holds the permission bits of an
// existing regular file, which its replacement keeps.
SysError check_replace(const char* path, std::optional<mode_t>& kept_mode) {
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
    kept_mode = existing.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
  }
  return 0;
}

// Where the kernel and filesystem offer it, the no-replace check and the
// rename are one atomic step.
SysError atomic_rename_no_replace(const char* from, const char* to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
    return 0;
  }
  return errno;
#else
  (void)from;
  (void)to;
  return ENOSYS;
#endif
}

}  // namespace

std::string_view text_line_end() {
  return "\n";
}

std::string_view path_separator() {
  return "/";
}

SysError rename_no_replace(const char* from, const char* to) {
  const SysError error = atomic_rename_no_replace(from, to);
  if (error != EINVAL && error != ENOSYS) {
    return error;
  }
  const SysError link_error = rename_by_link(
      from, to,
      {.link = [](const char* existing,
                  const char* new_name) { return ::link(existing, new_name) == 0 ? 0 : errno; },
       .unlink = remove_file,
       .identify = identify_file});
  if (link_error != EPERM && link_error != ENOTSUP && link_error != EOPNOTSUPP) {
    return link_error;
  }
  // A filesystem with neither (FAT, some network mounts): check, then
  // rename. Only a file created between the two steps could be replaced.
  struct stat target_status {};
  if (::lstat(to, &target_status) == 0) {
    return EEXIST;
  }
  return ::rename(from, to) == 0 ? 0 : errno;
}

namespace {

// What a dry run's rename probe asks about the directory of every file. A
// dry run changes nothing, so these are looked up once for the directory and
// kept while the probes ask about the same one: a pass over a directory
// costs two lstat calls a file.
struct DirectoryFacts {
  std::string path;
  SysError filesystem = 0;  // check_writable_filesystem
  SysError access = 0;      // check_directory_writable
  SysError status_error = 0;
  struct stat status {};  // for the sticky rule
};

const DirectoryFacts& facts_of(const std::string& directory) {
  static DirectoryFacts facts;
  static bool known = false;
  if (!known || facts.path != directory) {
    facts = {directory,
             check_writable_filesystem(directory),
             check_directory_writable(directory),
             0,
             {}};
    if (::stat(directory.c_str(), &facts.status) != 0) {
      facts.status_error = errno;
    }
    known = true;
  }
  return facts;
}

}  // namespace

SysError probe_rename_no_replace(const char* from, const char* to) {
  const std::string from_directory = directory_of(from);
  const std::string to_directory = directory_of(to);
  if (const SysError error = facts_of(from_directory).filesystem; error != 0) {
    return error;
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
  if (const SysError error = facts_of(from_directory).access; error != 0) {
    return error;
  }
  const DirectoryFacts& facts = facts_of(from_directory);
  if (const SysError error =
          facts.status_error != 0 ? facts.status_error : sticky_rule(facts.status, source);
      error != 0) {
    return error;
  }
  return to_directory == from_directory ? 0 : check_directory_writable(to_directory);
}

ReplaceResult replace_file_atomically(const char* path, std::string_view contents) {
  std::optional<mode_t> kept_mode;
  if (const SysError error = check_replace(path, kept_mode); error != 0) {
    return {.error = error};
  }
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary =
        std::string(path) + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(attempt);
    // 0666 lets the umask decide the mode, as for any new file.
    fd = retry_on_eintr(
        [&] { return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) {
      return {.error = errno, .temporary_file = true};
    }
  }
  // A replaced file keeps its permissions, as one opened for writing would.
  SysError error = kept_mode && ::fchmod(fd, *kept_mode) != 0 ? errno : 0;
  if (error == 0) {
    error = write_all(fd, contents);
  }
  if (error == 0 && ::fsync(fd) != 0) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  if (error == 0 && ::rename(temporary.c_str(), path) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
    return {.error = error};
  }
  // Make the rename itself durable; a failure here loses nothing already done.
  const int directory = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return {};
}

SysError probe_replace_file(const char* path) {
  std::optional<mode_t> kept_mode;
  return check_replace(path, kept_mode);
}

SysError read_file_start(const char* path, std::size_t max_bytes, std::string& contents) {
  const int fd = retry_on_eintr([&] { return ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
  if (fd < 0) {
    return errno;
  }
  struct stat file_status {};
  const SysError type_error = ::fstat(fd, &file_status) != 0 ? errno
                              : S_ISREG(file_status.st_mode) ? 0
                                                             : kNotRegularFile;
  if (type_error != 0) {
    ::close(fd);
    return type_error;
  }
  contents.assign(max_bytes, '\0');
  std::size_t filled = 0;
  SysError error = 0;
  while (filled < contents.size()) {
    const ssize_t got = retry_on_eintr(
        [&] { return ::read(fd, contents.data() + filled, contents.size() - filled); });
    if (got < 0) {
      error = errno;
      break;
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  contents.resize(filled);
  return error;
}

SysError identify_file(const char* path, FileIdentity& identity) {
  struct stat file_status {};
  if (::lstat(path, &file_status) != 0) {
    return errno;
  }
  identity = {static_cast<std::uint64_t>(file_status.st_dev),
              static_cast<std::uint64_t>(file_status.st_ino)};
  return 0;
}

SysError remove_file(const char* path) {
  return ::unlink(path) == 0 ? 0 : errno;
}

SysError probe_remove_file(const char* path) {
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

SysError change_directory(const std::string& dir) {
  return ::chdir(dir.c_str()) == 0 ? 0 : errno;
}

SysError list_current_directory(const std::function<void(std::string_view name)>& visit) {
  DIR* directory = ::opendir(".");
  if (directory == nullptr) {
    return errno;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(directory)) {
    visit(entry->d_name);
    errno = 0;
  }
  const SysError error = errno;
  ::closedir(directory);
  return error;
}

std::string describe_error(SysError error) {
  if (error == kNotRegularFile) {
    return "Not a regular file";
  }
  return std::strerror(error);
}

bool is_not_found(SysError error) {
  return error == ENOENT;
}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return arguments;
}

void ensure_standard_streams_open() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free descriptor is `fd` itself, since the ones below are open.
      ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
  }
}

}  // namespace pairconv
