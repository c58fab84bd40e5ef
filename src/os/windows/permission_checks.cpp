/*
 * Tests whether a file could be moved, deleted or replaced and leaves it unchanged: one check
 * opens a handle with delete access, the other only reads the attributes.
 */
#include "permission_checks.h"

#include <windows.h>

namespace pairconv {

SysError check_delete_access(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(
      path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return static_cast<SysError>(::GetLastError());
  }
  ::CloseHandle(file);
  return 0;
}

SysError check_replace(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const auto error = static_cast<SysError>(::GetLastError());
    // A missing file passes, as nothing stands in the way; a missing folder gives
    // ERROR_PATH_NOT_FOUND, which is returned.
    return error == ERROR_FILE_NOT_FOUND ? 0 : error;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return ERROR_ACCESS_DENIED;
  }
  return 0;
}

}  // namespace pairconv
