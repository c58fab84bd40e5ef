// One run per directory: a run that changes a directory first claims it, so
// that a second pairconv started there meanwhile stops before it touches
// anything, instead of renaming the same files from the other end. Defined
// once for POSIX and once for Windows.
#pragma once

#include <cstdint>
#include <string>

#include "disk.h"

namespace pairconv {

class DirectoryLock {
 public:
  // Claims the directory `path` without waiting. The claim lasts until the
  // lock is destroyed or the process ends, however it ends (even killed):
  // on POSIX an flock on the directory itself, on Windows a named mutex for
  // the directory's volume and file ID, so no lock file is ever left among
  // the data and two spellings of one directory meet.
  static DirectoryLock take(const std::string& path);

  // Whether another run holds the directory `path`, found without taking
  // the claim even for an instant, so that a dry run never stands in a real
  // run's way: kHeldElsewhere, with the holder where the system can tell
  // it, or kHeld when no other run is seen. On Linux the other run's flock
  // is read from /proc/locks (elsewhere on POSIX nothing is seen); on
  // Windows the directory's mutex exists while a run has it open. Like a
  // claim, it is kUnsupported for a directory this user may not read and
  // kFailed when the process could not open what a real run holds.
  static DirectoryClaim look_at(const std::string& path);

  DirectoryLock(DirectoryLock&& other) noexcept : claim_(other.claim_), handle_(other.handle_) {
    other.handle_ = -1;
  }
  DirectoryLock& operator=(DirectoryLock&&) = delete;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();

  // The directory's descriptor while the lock holds it on POSIX (-1 when
  // it does not), which the disk reuses instead of opening the directory.
  [[nodiscard]] int directory_descriptor() const;

  // What came of the claim; the holder is 0 where the system cannot tell.
  [[nodiscard]] const DirectoryClaim& claim() const { return claim_; }

 private:
  DirectoryLock(const DirectoryClaim& claim, std::intptr_t handle)
      : claim_(claim), handle_(handle) {}

  DirectoryClaim claim_;
  std::intptr_t handle_;  // the directory's descriptor, or the mutex; -1 for none
};

}  // namespace pairconv
