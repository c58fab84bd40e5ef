#include "filesystem_traits.h"

#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

namespace pairconv {

namespace {

ssize_t read_retrying(int fd, char* buffer, std::size_t size) {
  ssize_t got = 0;
  do {
    got = ::read(fd, buffer, size);
  } while (got < 0 && errno == EINTR);
  return got;
}

}  // namespace

bool numbers_cannot_tell(int a, int b) {
  struct stat a_status {};
  struct stat b_status {};
  if (::fstat(a, &a_status) != 0 || ::fstat(b, &b_status) != 0) {
    return false;
  }
  if (a_status.st_dev != b_status.st_dev) {
    return true;
  }
#if defined(__linux__)
  // The filesystems that give a name, not a file, its number (statfs(2)'s
  // magic numbers): FUSE (sshfs), NFS, SMB and CIFS, and overlayfs.
  constexpr unsigned long kNumberedByName[] = {0x65735546, 0x6969,     0x517B,
                                               0xFE534D42, 0xFF534D42, 0x794C7630};
  struct statfs filesystem {};
  if (::fstatfs(a, &filesystem) != 0) {
    return false;
  }
  const auto type = static_cast<unsigned long>(filesystem.f_type);
  return std::any_of(std::begin(kNumberedByName), std::end(kNumberedByName),
                     [type](unsigned long magic) { return magic == type; });
#else
  return false;
#endif
}

bool may_commit_rename_before_data(int fd) {
#if defined(__linux__)
  constexpr unsigned long kXfs = 0x58465342;
  struct statfs filesystem {};
  return ::fstatfs(fd, &filesystem) == 0 && static_cast<unsigned long>(filesystem.f_type) == kXfs;
#else
  // Elsewhere nothing says what a power cut leaves: the data goes first.
  (void)fd;
  return true;
#endif
}

bool same_bytes(int a, int b) {
  constexpr std::size_t kChunk = 1 << 16;
  std::string a_bytes(kChunk, '\0');
  std::string b_bytes(kChunk, '\0');
  for (;;) {
    const ssize_t a_got = read_retrying(a, a_bytes.data(), kChunk);
    if (a_got <= 0) {
      return a_got == 0 && read_retrying(b, b_bytes.data(), 1) == 0;
    }
    // A short read of the second is read on, so that the chunks line up.
    ssize_t b_got = 0;
    while (b_got < a_got) {
      const ssize_t got =
          read_retrying(b, b_bytes.data() + b_got, static_cast<std::size_t>(a_got - b_got));
      if (got <= 0) {
        return false;
      }
      b_got += got;
    }
    if (std::memcmp(a_bytes.data(), b_bytes.data(), static_cast<std::size_t>(a_got)) != 0) {
      return false;
    }
  }
}

}  // namespace pairconv
