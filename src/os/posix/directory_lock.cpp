// The directory lock on POSIX systems: flock on a descriptor of the
// directory itself, which the kernel drops when the process ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/sysmacros.h>
#endif

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "descriptors.h"
#include "directory_lock.h"

namespace pairconv {

namespace {

// The process other than this one holding an flock on the directory
// `path`, from /proc/locks; nothing when none is listed there (nor is a
// process of another PID namespace, nor any outside Linux).
std::optional<std::int64_t> holder_of_lock_on(const std::string& path) {
#if defined(__linux__)
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  std::ifstream locks("/proc/locks");
  // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234567 0 EOF"
  char wanted[64];
  (void)std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", ::major(status.st_dev),
                      ::minor(status.st_dev), static_cast<unsigned long long>(status.st_ino));
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number;
    std::string kind;
    std::string mode;
    std::string access;
    std::int64_t pid = 0;
    std::string file;
    if (fields >> number >> kind >> mode >> access >> pid >> file && kind == "FLOCK" &&
        file == wanted && pid != ::getpid()) {
      return pid;
    }
  }
  return std::nullopt;
#else
  (void)path;
  return std::nullopt;
#endif
}

bool out_of_descriptors(SysError error) {
  return error == EMFILE || error == ENFILE;
}

// What opening the directory `path` to lock it meets, and whether one more file can be
// opened beside it: a run holding the lock opens one file at a time besides
// (the manifest's temporary file, the directory listing), and without that
// one it would rename everything and then fail to write its manifest.
// Returns the descriptor, or -1 with `claim` saying why.
int open_with_one_to_spare(const std::string& path, DirectoryClaim& claim) {
  const auto hold = hold_descriptors();
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    claim = {.outcome = out_of_descriptors(errno) ? DirectoryClaim::Outcome::kFailed
                                                  : DirectoryClaim::Outcome::kUnsupported,
             .error = errno};
    return -1;
  }
  const int spare = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (spare < 0) {
    claim = {.outcome = DirectoryClaim::Outcome::kFailed, .error = errno};
    ::close(fd);
    return -1;
  }
  ::close(spare);
  return fd;
}

}  // namespace

DirectoryLock DirectoryLock::take(const std::string& path) {
  DirectoryClaim refused;
  const int fd = open_with_one_to_spare(path, refused);
  if (fd < 0) {
    return {refused, -1};
  }
  // A holder that ends between the failed claim and the look at
  // /proc/locks has let the directory go: claim it again then.
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    int result = 0;
    do {
      result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
      return {{}, fd};
    }
    const SysError lock_error = errno;
    if (lock_error != EWOULDBLOCK) {
      ::close(fd);
      // NFS, for one, refuses an flock on a directory (EBADF).
      return {{.outcome = DirectoryClaim::Outcome::kUnsupported, .error = lock_error}, -1};
    }
    const std::int64_t other_run = holder_of_lock_on(path).value_or(0);
    // cppcheck-suppress knownConditionTrueFalse ; the holder is known on Linux only
    if (other_run != 0 || attempt == kAttempts) {
      ::close(fd);
      return {{.outcome = DirectoryClaim::Outcome::kHeldElsewhere, .holder = other_run}, -1};
    }
  }
}

DirectoryClaim DirectoryLock::look_at(const std::string& path) {
  // The descriptor stands for the lock a real run would hold.
  DirectoryClaim refused;
  const int fd = open_with_one_to_spare(path, refused);
  if (fd < 0) {
    return refused;
  }
  ::close(fd);
  const std::optional<std::int64_t> other_run = holder_of_lock_on(path);
  if (!other_run) {
    return {};
  }
  return {.outcome = DirectoryClaim::Outcome::kHeldElsewhere, .holder = *other_run};
}

int DirectoryLock::directory_descriptor() const {
  return static_cast<int>(handle_);
}

DirectoryLock::~DirectoryLock() {
  if (handle_ >= 0) {
    ::close(static_cast<int>(handle_));
  }
}

}  // namespace pairconv
