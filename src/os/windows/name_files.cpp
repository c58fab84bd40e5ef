// The files of directory names on Windows.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "file_contents.h"
#include "real_disk.h"
#include "system_name_files.h"
#include "utf16.h"

namespace pairconv {

namespace {

SysError write_to(HANDLE file, std::string_view contents) {
  while (!contents.empty()) {
    DWORD written = 0;
    // WriteFile takes a 32-bit count, so longer contents go out in pieces of at most 1 << 30
    // bytes: 2.5 GiB goes as 1, 1 and 0.5 GiB.
    const auto size = static_cast<DWORD>(std::min<std::size_t>(contents.size(), 1 << 30));
    if (!::WriteFile(file, contents.data(), size, &written, nullptr)) {
      return static_cast<SysError>(::GetLastError());
    }
    contents.remove_prefix(written);
  }
  return 0;
}

// Writes and closes `file`; a failure removes it, so no list is ever half
// there.
SysError write_and_close(HANDLE file, const std::wstring& path, std::string_view contents) {
  SysError error = write_to(file, contents);
  // The close stands first in the condition so that it runs even after a failed write, whose error
  // is then kept. It must also precede the deletion: the file was opened without sharing, so
  // DeleteFileW would be refused while this handle is open.
  if (!::CloseHandle(file) && error == 0) {
    error = static_cast<SysError>(::GetLastError());
  }
  if (error != 0) {
    ::DeleteFileW(path.c_str());
  }
  return error;
}

// `stem`.N in `directory` (empty for the working one), made new.
SysError create_in(const std::string& directory, std::string_view stem, std::string_view contents,
                   std::string& path) {
  HANDLE file = INVALID_HANDLE_VALUE;
  const SysError error = create_numbered(
      directory + std::string(stem),
      [&](const std::string& name) {
        // CREATE_NEW fails on a name that is taken, so an existing file is never emptied; the
        // handle stays in `file` for the write below.
        file = ::CreateFileW(widen(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        return file == INVALID_HANDLE_VALUE ? static_cast<SysError>(::GetLastError()) : 0;
      },
      [](SysError failure) {
        return failure == ERROR_FILE_EXISTS || failure == ERROR_ALREADY_EXISTS;
      },
      path);
  return error != 0 ? error : write_and_close(file, widen(path), contents);
}

}  // namespace

SysError SystemNameFiles::read_all(const std::string& path, std::string& contents) {
  const HANDLE file = ::CreateFileW(widen(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return static_cast<SysError>(::GetLastError());
  }
  // Cleared only once the file is open: a failed open leaves the caller's string as it was, a
  // failed read leaves the bytes got so far.
  contents.clear();
  char buffer[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      const DWORD error = ::GetLastError();
      ::CloseHandle(file);
      // Reading a pipe whose writer has closed its end fails with ERROR_BROKEN_PIPE, which counts
      // here as the end of the contents.
      return error == ERROR_BROKEN_PIPE ? 0 : static_cast<SysError>(error);
    }
    if (got == 0) {
      ::CloseHandle(file);
      return 0;
    }
    contents.append(buffer, got);
  }
}

SysError SystemNameFiles::write(const std::string& path, std::string_view contents) {
  const std::wstring wide = widen(path);
  const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return static_cast<SysError>(::GetLastError());
  }
  return write_and_close(file, wide, contents);
}

SysError SystemNameFiles::write_new(std::string_view stem, std::string_view contents,
                                    std::string& path) {
  // The working directory first (its list outlives a restart, and names in
  // it are relative to it), then the temporary one: a read-only or full
  // working directory leaves it its chance.
  const SysError error = create_in("", stem, contents, path);
  if (error == 0) {
    return error;
  }
  wchar_t temporary[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temporary);
  // GetTempPathW returns the length without the terminator, or the size it needs when the buffer
  // is too small, so a result above MAX_PATH means no path was stored.
  if (length == 0 || length > MAX_PATH) {
    return error;
  }
  std::string elsewhere;
  // The temporary path ends in a backslash, so the stem can follow it directly. If this attempt
  // fails too, the caller gets the first attempt's error.
  if (create_in(narrow(std::wstring_view(temporary, length)), stem, contents, elsewhere) != 0) {
    return error;
  }
  path = elsewhere;
  return 0;
}

std::string SystemNameFiles::describe_error(SysError error) const {
  return RealDisk().describe_error(error);
}

}  // namespace pairconv
