// The files of directory names on Windows.
#include <windows.h>

#include <string>
#include <vector>

#include "real_disk.h"
#include "system_name_files.h"
#include "utf16.h"

namespace pairconv {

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

std::vector<std::string> SystemNameFiles::new_list_directories() const {
  // A read-only or full working directory leaves the temporary one its
  // chance.
  std::vector<std::string> directories{""};
  wchar_t temporary[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temporary);
  if (length != 0 && length <= MAX_PATH) {
    directories.push_back(narrow(std::wstring_view(temporary, length)));
  }
  return directories;
}

std::string SystemNameFiles::describe_error(SysError error) const {
  return RealDisk().describe_error(error);
}

}  // namespace pairconv
