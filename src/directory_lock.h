// One run per directory: a run that changes a directory first claims it, so
// that a second pairconv started there meanwhile stops before it touches
// anything, instead of renaming the same files from the other end.
#pragma once

#include <cstdint>

#include "platform.h"

namespace pairconv {

class DirectoryLock {
 public:
  enum class Outcome {
    kLocked,         // this run holds the directory
    kHeldElsewhere,  // another run holds it
    kUnsupported,    // the filesystem or the directory cannot be locked
  };

  // Claims the current directory without waiting. The claim lasts until the
  // lock is destroyed or the process ends, however it ends (even killed):
  // on POSIX an flock on the directory itself, on Windows a named mutex for
  // the directory's volume and file ID, so no lock file is ever left among
  // the data and two spellings of one directory meet.
  static DirectoryLock claim_current_directory();

  DirectoryLock(DirectoryLock&& other) noexcept
      : outcome_(other.outcome_),
        error_(other.error_),
        holder_(other.holder_),
        handle_(other.handle_) {
    other.handle_ = -1;
  }
  DirectoryLock& operator=(DirectoryLock&&) = delete;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();

  [[nodiscard]] Outcome outcome() const { return outcome_; }
  // Why the directory cannot be locked, with kUnsupported.
  [[nodiscard]] SysError error() const { return error_; }
  // The process that holds the directory, with kHeldElsewhere; 0 where the
  // platform cannot tell.
  [[nodiscard]] std::int64_t holder() const { return holder_; }

 private:
  DirectoryLock(Outcome outcome, SysError error, std::int64_t holder, std::intptr_t handle)
      : outcome_(outcome), error_(error), holder_(holder), handle_(handle) {}

  Outcome outcome_;
  SysError error_;
  std::int64_t holder_;
  std::intptr_t handle_;  // the directory's descriptor, or the mutex; -1 for none
};

}  // namespace pairconv
