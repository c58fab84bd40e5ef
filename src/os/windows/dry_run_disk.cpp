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

SysError DryRunDisk::rename_no_replace(const char* from_name, const char* to_name) {
  // A missing source, or one this user may not move, fails first.
  if (const SysError error = check_delete_access(widen(reads_.path_of(from_name))); error != 0) {
    return error;
  }
  if (::GetFileAttributesW(widen(reads_.path_of(to_name)).c_str()) != INVALID_FILE_ATTRIBUTES) {
    return ERROR_ALREADY_EXISTS;
  }
  return 0;
}

SysError DryRunDisk::remove_file(const char* file) {
  const std::wstring path = widen(reads_.path_of(file));
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return static_cast<SysError>(::GetLastError());
  }
  // DeleteFileW refuses a directory and a read-only file alike.
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return ERROR_ACCESS_DENIED;
  }
  return check_delete_access(path);
}

ReplaceResult DryRunDisk::replace_file(const char* file, std::string_view) {
  return {.error = check_replace(widen(reads_.path_of(file)))};
}

}  // namespace pairconv
