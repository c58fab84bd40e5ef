// The files of directory names on POSIX systems.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "file_contents.h"
#include "system_name_files.h"

namespace pairconv {

namespace {

SysError write_to(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Writes and closes `fd`; a failure removes the file, so no list is ever
// half there.
SysError write_and_close(int fd, const std::string& path, std::string_view contents) {
  SysError error = write_to(fd, contents);
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(path.c_str());
  }
  return error;
}

// `stem`.N in `directory` (empty for the working one), made new.
SysError create_in(const std::string& directory, std::string_view stem, std::string_view contents,
                   std::string& path) {
  int fd = -1;
  const SysError error = create_numbered(
      directory + std::string(stem),
      [&](const std::string& name) {
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd < 0 ? errno : 0;
      },
      [](SysError failure) { return failure == EEXIST; }, path);
  return error != 0 ? error : write_and_close(fd, path, contents);
}

}  // namespace

SysError SystemNameFiles::read_all(const std::string& path, std::string& contents) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return errno;
  }
  contents.clear();
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      const SysError error = got < 0 ? errno : 0;
      ::close(fd);
      return error;
    }
    contents.append(buffer, static_cast<std::size_t>(got));
  }
}

SysError SystemNameFiles::write(const std::string& path, std::string_view contents) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    return errno;
  }
  return write_and_close(fd, path, contents);
}

SysError SystemNameFiles::write_new(std::string_view stem, std::string_view contents,
                                    std::string& path) {
  // The working directory first (its list outlives a restart, and names in
  // it are relative to it), then the temporary directories in turn: a
  // read-only or full one leaves the next its chance.
  const char* temporary = std::getenv("TMPDIR");
  std::vector<std::string> directories{""};
  if (temporary != nullptr && *temporary != '\0') {
    directories.emplace_back(temporary);
  }
  directories.emplace_back("/tmp");
  SysError first_error = 0;
  for (std::string& directory : directories) {
    if (!directory.empty() && !directory.ends_with('/')) {
      directory += '/';
    }
    const SysError error = create_in(directory, stem, contents, path);
    if (error == 0) {
      return 0;
    }
    first_error = first_error != 0 ? first_error : error;
  }
  return first_error;
}

std::string SystemNameFiles::describe_error(SysError error) const {
  return std::strerror(error);
}

}  // namespace pairconv
