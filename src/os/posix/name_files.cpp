// The files of directory names on POSIX systems.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "system_name_files.h"

namespace pairconv {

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

std::vector<std::string> SystemNameFiles::new_list_directories() const {
  // A read-only or full working directory leaves $TMPDIR its chance, and a
  // read-only or missing $TMPDIR leaves /tmp its own.
  std::vector<std::string> directories{""};
  const char* temporary = std::getenv("TMPDIR");
  if (temporary != nullptr && *temporary != '\0') {
    directories.emplace_back(temporary);
    if (!directories.back().ends_with('/')) {
      directories.back() += '/';
    }
  }
  directories.emplace_back("/tmp/");
  return directories;
}

std::string SystemNameFiles::describe_error(SysError error) const {
  return std::strerror(error);
}

}  // namespace pairconv
