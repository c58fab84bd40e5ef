#include "filesystem_traits.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/vfs.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The type /proc/self/mountinfo gives the filesystem mounted from `device`
// ("ext4", "fuse.sshfs"), or "" where it tells none.
std::string filesystem_type(dev_t device) {
#if defined(__linux__)
  std::FILE* mounts = std::fopen("/proc/self/mountinfo", "re");
  if (mounts == nullptr) {
    return "";
  }
  // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the
  // third field is the device, the first after " - " the type.
  // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on " " + string.
  std::string wanted(1, ' ');
  wanted += std::to_string(major(device));
  wanted += ':';
  wanted += std::to_string(minor(device));
  wanted += ' ';
  std::string type;
  char* line = nullptr;
  std::size_t size = 0;
  while (type.empty() && ::getline(&line, &size, mounts) > 0) {
    const std::string text(line);
    const std::size_t first = text.find(' ');
    const std::size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
    const std::size_t separator = text.find(" - ");
    if (second == std::string::npos || separator == std::string::npos ||
        text.compare(second, wanted.size(), wanted) != 0) {
      continue;
    }
    const std::size_t start = separator + 3;
    type = text.substr(start, text.find(' ', start) - start);
  }
  std::free(line);
  (void)std::fclose(mounts);
  return type;
#else
  (void)device;
  return "";
#endif
}

}  // namespace

bool numbers_cannot_tell(int a, int b) {
  struct stat a_status {};
  struct stat b_status {};
  if (::fstat(a, &a_status) != 0 || ::fstat(b, &b_status) != 0) {
    return false;
  }
  // Two names of one file have all of its metadata alike; a copy made
  // beside it (cp) has a time of its own, and often a mode.
  const bool alike = a_status.st_mode == b_status.st_mode && a_status.st_uid == b_status.st_uid &&
                     a_status.st_gid == b_status.st_gid && a_status.st_size == b_status.st_size &&
                     a_status.st_mtim.tv_sec == b_status.st_mtim.tv_sec &&
                     a_status.st_mtim.tv_nsec == b_status.st_mtim.tv_nsec;
  if (!alike) {
    return false;
  }
  // Names on two devices: overlayfs links a lower file up to another.
  if (a_status.st_dev != b_status.st_dev) {
    return true;
  }
  // sshfs numbers each name of a file apart. Other filesystems, FUSE ones
  // too, number files (ntfs-3g) or have no links at all (FAT and exFAT
  // through FUSE), so that two numbers there are two files.
  return filesystem_type(a_status.st_dev) == "fuse.sshfs";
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
