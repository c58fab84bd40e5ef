// The operating-system layer: the real disk calls, implemented once for
// POSIX and once for Windows, behind which the rest of the program is the
// same on both. A run reaches them through a Disk (disk.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pairconv {

// An operating-system error number: errno on POSIX, GetLastError() on Windows.
// Zero means success.
using SysError = int;

// The line end of a text file on this platform: LF, or CR LF on Windows.
std::string_view text_line_end();

// The separator this platform's users write between directory and file.
std::string_view path_separator();

// Renames `from` to `to`, failing rather than replacing an existing `to`.
// On failure both files are left as they were.
SysError rename_no_replace(const char* from, const char* to);

// Replaces the file `path` with `contents` so that a reader, or a crash at
// any moment, sees either the old file or the whole new one: the contents go
// to a fresh file in the same directory, are synced, and that file is renamed
// over `path`. An existing regular file that the user may not write (mode
// 444, another user's file, the read-only attribute on Windows) is refused,
// as opening it for writing would be, and left as it was; a symbolic link is
// replaced itself. The new file keeps the permissions of the regular file it
// replaces, and gets the mode any newly created file gets when there was none.
// `temporary_file` tells that the error came from making the temporary file
// (every name it may take, `path`.tmp.PID.0 to .100, can be taken by others
// in a shared directory).
struct ReplaceResult {
  SysError error = 0;
  bool temporary_file = false;
};
ReplaceResult replace_file_atomically(const char* path, std::string_view contents);

// The error of a call that needs a regular file and met something else (a
// directory, a FIFO, a device); no system error number says just that.
inline constexpr SysError kNotRegularFile = -1;

// Reads the first `max_bytes` bytes of a regular file (all of a shorter one)
// into `contents`. Anything else fails with kNotRegularFile, and is opened so
// that it cannot block (a FIFO without a writer).
SysError read_file_start(const char* path, std::size_t max_bytes, std::string& contents);

// What tells one file from another: two names with the same identity are
// two links to one file.
struct FileIdentity {
  std::uint64_t device = 0;  // the device, or the volume's serial number on Windows
  std::uint64_t file = 0;    // the inode, or the file ID on Windows
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file `path` names, without following a symbolic link.
SysError identify_file(const char* path, FileIdentity& identity);

// Removes the file `path`.
SysError remove_file(const char* path);

// Makes `dir` (UTF-8) the current directory.
SysError change_directory(const std::string& dir);

// Calls `visit` with the name of every entry of the current directory.
SysError list_current_directory(const std::function<void(std::string_view name)>& visit);

// The system's description of an error, as one line without a final period.
std::string describe_error(SysError error);

// Whether `error` says that the file does not exist.
bool is_not_found(SysError error);

// Whether `error` says that the user may not do it.
bool is_permission_denied(SysError error);

}  // namespace pairconv
