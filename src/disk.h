// Everything a run asks of the filesystem goes through this one interface,
// abstract so it can be swapped: the real disk, the dry run's (which changes
// nothing and tells what each change would meet), and a fake in the tests,
// which can then run a whole run in-process and watch every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform.h"

namespace pairconv {

// What came of claiming the working directory against other runs.
struct DirectoryClaim {
  enum class Outcome {
    kHeld,           // this run holds the directory (or, for a dry run, needs not)
    kHeldElsewhere,  // another run holds it
    kUnsupported,    // the filesystem or the directory cannot be locked
  };
  Outcome outcome = Outcome::kHeld;
  SysError error = 0;       // why, with kUnsupported
  std::int64_t holder = 0;  // the other run's process, with kHeldElsewhere; 0 if unknown
};

class Disk {
 public:
  virtual ~Disk() = default;

  // Makes `dir` (UTF-8) the directory the other calls work in.
  virtual SysError enter_directory(const std::string& dir) = 0;

  // Claims the working directory against other runs of pairconv, without
  // waiting, until the disk is destroyed or the process ends.
  virtual DirectoryClaim claim_directory() = 0;

  // Calls `visit` with the name of every entry of the working directory.
  virtual SysError list_directory(const std::function<void(std::string_view name)>& visit) = 0;

  // The identity of the file `path` names, without following a symbolic link.
  virtual SysError identify(const char* path, FileIdentity& identity) = 0;

  // The first `max_bytes` bytes of a regular file (all of a shorter one);
  // anything else fails with kNotRegularFile, and never blocks (a FIFO).
  virtual SysError read_file_start(const char* path, std::size_t max_bytes,
                                   std::string& contents) = 0;

  // Renames `from` to `to`, failing rather than replacing an existing `to`.
  virtual SysError rename_no_replace(const char* from, const char* to) = 0;

  // Removes the file `path`.
  virtual SysError remove_file(const char* path) = 0;

  // Replaces the file `path` with `contents` as one atomic step.
  virtual ReplaceResult replace_file(const char* path, std::string_view contents) = 0;
};

}  // namespace pairconv
