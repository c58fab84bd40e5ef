// The dry run's changes on Windows: what the system would check.
#include "dry_run_disk.h"

#include <windows.h>

#include "permission_checks.h"
#include "utf16.h"

namespace pairconv {

// Windows' checks keep nothing between calls.
struct DryRunDisk::DirectoryFacts {};

DryRunDisk::DryRunDisk() : facts_(std::make_unique<DirectoryFacts>()) {}

DryRunDisk::~DryRunDisk() = default;

SysError DryRunDisk::rename_no_replace(const char* from, const char* to) {
  // A missing source, or one this user may not move, fails first.
  if (const SysError error = check_delete_access(widen(reads_.path_of(from))); error != 0) {
    return error;
  }
  if (::GetFileAttributesW(widen(reads_.path_of(to)).c_str()) != INVALID_FILE_ATTRIBUTES) {
    return ERROR_ALREADY_EXISTS;
  }
  return 0;
}

SysError DryRunDisk::remove_file(const char* path) {
  const std::wstring file = widen(reads_.path_of(path));
  const DWORD attributes = ::GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return static_cast<SysError>(::GetLastError());
  }
  // DeleteFileW refuses a directory and a read-only file alike.
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return ERROR_ACCESS_DENIED;
  }
  return check_delete_access(file);
}

ReplaceResult DryRunDisk::replace_file(const char* path, std::string_view) {
  return {.error = check_replace(widen(reads_.path_of(path)))};
}

}  // namespace pairconv
