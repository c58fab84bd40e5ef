// Everything a run asks of the filesystem goes through this one interface,
// abstract so it can be swapped: the real disk, the dry run's (which changes
// nothing and tells what each change would meet), and a fake in the tests,
// which can then run a whole run in-process and watch every call. The
// errors it returns are the system's own numbers, and it says what they mean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pairconv {

// An operating-system error number: errno on POSIX, GetLastError() on Windows.
// Zero means success.
using SysError = int;

// The error of a call that needs a regular file and met something else (a
// directory, a FIFO, a device); no system error number says just that.
inline constexpr SysError kNotRegularFile = -1;

// What tells one file from another: two names with the same identity are
// two links to one file.
struct FileIdentity {
  std::uint64_t device = 0;  // the device, or the volume's serial number on Windows
  std::uint64_t file = 0;    // the inode, or the file ID on Windows
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Who owns a file, by the system's numbers for the user and the group.
struct Ownership {
  std::uint64_t user = 0;
  std::uint64_t group = 0;
  friend bool operator==(const Ownership&, const Ownership&) = default;
};

// What came of replacing a file. `temporary_file` tells that the error came
// from making the temporary file the replacement goes through (every name it
// may take, PATH.tmp.PID.0 to .100, can be taken by others in a shared
// directory). `left_behind` names a temporary file that could not be removed
// after a failure, with the reason in `left_behind_error`. `owner_before` and
// `owner_after` differ when the file replaced belonged to someone this user
// may not give a file to: the new one is this user's.
struct ReplaceResult {
  SysError error = 0;
  bool temporary_file = false;
  std::string left_behind = {};
  SysError left_behind_error = 0;
  Ownership owner_before = {};
  Ownership owner_after = {};
};

// What came of claiming the working directory against other runs.
struct DirectoryClaim {
  enum class Outcome {
    kHeld,           // this run holds the directory (or, for a dry run, needs not)
    kHeldElsewhere,  // another run holds it
    kUnsupported,    // the filesystem or the directory cannot be locked
    kFailed,         // this process cannot claim it now (out of file descriptors), nor
                     // count on opening the files the run needs
  };
  Outcome outcome = Outcome::kHeld;
  SysError error = 0;       // why, with kUnsupported and kFailed
  std::int64_t holder = 0;  // the other run's process, with kHeldElsewhere; 0 if unknown
};

class Disk {
 public:
  Disk() = default;
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;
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
  // On failure both files are left as they were.
  virtual SysError rename_no_replace(const char* from, const char* to) = 0;

  // Removes the file `path`.
  virtual SysError remove_file(const char* path) = 0;

  // Whether `a` and `b`, which identify() numbers as two files, are the two
  // names of one file all the same: where a filesystem gives each name of
  // one file a number of its own (sshfs and other FUSE or network
  // filesystems; overlayfs, whose link of a lower file is on another
  // device), a rename stopped between its link and its unlink leaves two
  // names that only their bytes tell to be one file. Where the numbers are
  // the filesystem's own, two numbers are two files, however alike. False
  // when either cannot be read, so that nothing unchecked is taken for one.
  virtual bool same_contents(const char* a, const char* b) {
    (void)a;
    (void)b;
    return false;
  }

  // Replaces the file `path` with `contents` so that a reader sees either
  // the old file or the whole new one. A crash before sync_filesystem may
  // leave the new one empty, which no manifest is. An existing
  // regular file the user may not write is refused, as opening it for
  // writing would be; a symbolic link is replaced itself, never followed.
  virtual ReplaceResult replace_file(const char* path, std::string_view contents) = 0;

  // Writes `contents` whole to a new file `path` as replace_file writes (a
  // temporary file renamed into place), but fails, replacing nothing, when
  // `path` exists (is_already_exists tells that error). Like every change,
  // durable once sync_filesystem returns.
  virtual SysError write_new_file(const char* path, std::string_view contents) = 0;

  // Whether `path` names a regular file, or nothing: what a list the user
  // names is replaced whole in. Anything else (a device such as
  // /dev/stderr, a FIFO, a symbolic link) is written into as it is, as a
  // shell's redirection writes into it, never replaced by a file.
  [[nodiscard]] virtual bool names_a_regular_file_or_nothing(const char* path) {
    (void)path;
    return true;
  }
  // Writes `contents` into what `path` leads to, as it is (following a
  // symbolic link; truncating a regular file, which is not replaced).
  virtual SysError write_into(const char* path, std::string_view contents) {
    return replace_file(path, contents).error;
  }

  // Secures now what replace_file(`path`) will need at the end of the run
  // (on POSIX a temporary file beside it, held open), so that a run short
  // of file descriptors, which other jobs of the process may take at any
  // moment, finds out before its first change. Fails only for want of
  // descriptors; any other trouble is met again, and told, by replace_file.
  virtual SysError prepare_replacement(const char* path) {
    (void)path;
    return 0;
  }

  // Makes durable at once everything changed so far on the filesystem the
  // entered directory is on: the renames and manifests of every directory
  // there, by this run or any other. A run changes what it changes without
  // waiting on the disk, then calls this once a filesystem it touched,
  // before it reports: one wait on the disk for the whole run.
  virtual SysError sync_filesystem() { return 0; }

  // The system's description of an error, as one line without a final period.
  [[nodiscard]] virtual std::string describe_error(SysError error) const = 0;
  // Whether `error` says that the file does not exist.
  [[nodiscard]] virtual bool is_not_found(SysError error) const = 0;
  // Whether `error` says that the user may not do it.
  [[nodiscard]] virtual bool is_permission_denied(SysError error) const = 0;
  // Whether `error` says that the file exists already.
  [[nodiscard]] virtual bool is_already_exists(SysError error) const = 0;
};

}  // namespace pairconv
