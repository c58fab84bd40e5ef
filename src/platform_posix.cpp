// The platform layer on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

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

SysError rename_no_replace_by_link(const char* from, const char* to) {
  if (::link(from, to) != 0) {
    return errno;
  }
  if (::unlink(from) != 0) {
    const SysError error = errno;
    ::unlink(to);  // back to the one name it had
    return error;
  }
  return 0;
}

SysError rename_no_replace(const char* from, const char* to) {
  const SysError error = atomic_rename_no_replace(from, to);
  if (error != EINVAL && error != ENOSYS) {
    return error;
  }
  const SysError link_error = rename_no_replace_by_link(from, to);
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

SysError probe_rename_no_replace(const char* from, const char* to) {
  struct stat file_status {};
  if (::lstat(from, &file_status) != 0) {
    return errno;
  }
  if (::lstat(to, &file_status) == 0) {
    return EEXIST;
  }
  return 0;
}

SysError replace_file_atomically(const char* path, std::string_view contents) {
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary =
        std::string(path) + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(attempt);
    // 0666 lets the umask decide the mode, as for any new file.
    fd = retry_on_eintr(
        [&] { return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) {
      return errno;
    }
  }
  SysError error = write_all(fd, contents);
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
    return error;
  }
  // Make the rename itself durable; a failure here loses nothing already done.
  const int directory = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return 0;
}

SysError probe_replace_file(const char* path) {
  struct stat file_status {};
  if (::stat(path, &file_status) == 0 && S_ISDIR(file_status.st_mode)) {
    return EISDIR;
  }
  if (::access(directory_of(path).c_str(), W_OK) != 0) {
    return errno;
  }
  return 0;
}

SysError read_file_start(const char* path, std::size_t max_bytes, std::string& contents) {
  const int fd = retry_on_eintr([&] { return ::open(path, O_RDONLY | O_CLOEXEC); });
  if (fd < 0) {
    return errno;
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

SysError remove_file(const char* path) {
  return ::unlink(path) == 0 ? 0 : errno;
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
