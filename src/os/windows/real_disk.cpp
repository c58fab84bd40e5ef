// The real disk on Windows, through the wide-character Win32 calls so that
// any directory name works.
#include "real_disk.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "file_contents.h"
#include "permission_checks.h"
#include "utf16.h"

namespace pairconv {

namespace {

SysError last_error() {
  return static_cast<SysError>(::GetLastError());
}

bool exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

SysError identify_file(const std::wstring& path, FileIdentity& identity) {
  // No access is asked for, so a file that is open elsewhere, or read-only,
  // can still be identified; a link is identified itself, not its target.
  const HANDLE file = ::CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return last_error();
  }
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = ::GetFileInformationByHandle(file, &information) != 0;
  const SysError error = known ? 0 : last_error();
  ::CloseHandle(file);
  if (known) {
    identity = {information.dwVolumeSerialNumber,
                (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
  }
  return error;
}

// Whether `from` and `to` name one file: two links to it.
bool one_file(const std::wstring& from, const std::wstring& to) {
  FileIdentity source;
  FileIdentity target;
  return identify_file(from, source) == 0 && identify_file(to, target) == 0 && source == target;
}

bool in_device_namespace(std::wstring_view path) {
  const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  return path.size() >= 4 && separator(path[0]) && separator(path[1]) && path[2] == L'.' &&
         separator(path[3]);
}

// Whether Windows takes `path` for a device, by its own rules of which names
// are reserved: its full path is then one in the device namespace (\\.\NUL),
// though `path` was not written as one.
bool names_a_device(const std::wstring& path) {
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  const DWORD length = size == 0 ? 0 : ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  full.resize(length < size ? length : 0);
  return in_device_namespace(full) && !in_device_namespace(path);
}

}  // namespace

SysError RealDisk::enter_directory(const std::string& dir) {
  // A device, such as NUL or AUX.in (the reserved names are devices in
  // every folder), would fail the run at every file.
  const std::wstring path = widen(dir);
  if (names_a_device(path)) {
    return ERROR_DIRECTORY;
  }
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return last_error();
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return ERROR_DIRECTORY;
  }
  // "C:" alone is the current directory of drive C, so it takes no separator.
  directory_ = dir.ends_with('\\') || dir.ends_with('/') || dir.ends_with(':') ? dir : dir + '\\';
  return 0;
}

std::string RealDisk::directory_path() const {
  return directory_.empty() ? "." : directory_;
}

DirectoryClaim RealDisk::claim_directory() {
  lock_.emplace(DirectoryLock::take(directory_path()));
  return lock_->claim();
}

SysError RealDisk::rename_no_replace(const char* from_name, const char* to_name) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists, in
  // the same step as the rename. MOVEFILE_WRITE_THROUGH makes it return only
  // once the move is on the disk: Windows has no flush of a volume short of
  // an administrator's, so each rename is made durable as it is done, and a
  // finished or an interrupted run alike has every rename it reports on disk.
  const std::wstring source = widen(path_of(from_name));
  const std::wstring target = widen(path_of(to_name));
  if (!::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
    return last_error();
  }
  // Wine reports a move onto another link of the same file as done and
  // leaves both names, as POSIX rename does: the old name then still names
  // the moved file. It may also answer for another file, one whose name
  // differs only in letter case (1.IN beside 1.in in a case-sensitive
  // directory), and then the move was done. Most often it is gone.
  if (exists(source) && one_file(source, target)) {
    return ERROR_ALREADY_EXISTS;
  }
  return 0;
}

RealDisk::~RealDisk() = default;

// Handles are not counted out as descriptors are: nothing to set aside.
SysError RealDisk::prepare_replacement(const char* /*file*/) {
  return 0;
}

// Nothing is left to flush: each rename, list and manifest went through to
// the disk as it was made.
SysError RealDisk::sync_filesystem() {
  return 0;
}

namespace {

// Writes `contents` to a new temporary file beside `path`, flushed to the
// disk and closed, named `temporary_name`; `made` tells that it was made
// (a failure then came from writing it, and it is to be removed).
SysError write_flushed_temporary(const std::string& path, std::string_view contents,
                                 std::string& temporary_name, bool& made) {
  HANDLE output = INVALID_HANDLE_VALUE;
  made = false;
  if (const SysError error = create_temporary_beside(
          path.c_str(), ::GetCurrentProcessId(),
          [&](const std::string& name) {
            output = ::CreateFileW(widen(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            return output == INVALID_HANDLE_VALUE ? last_error() : 0;
          },
          [](SysError error) { return error == ERROR_FILE_EXISTS; }, temporary_name);
      error != 0) {
    return error;
  }
  made = true;
  SysError error = 0;
  while (error == 0 && !contents.empty()) {
    DWORD written = 0;
    if (!::WriteFile(output, contents.data(), static_cast<DWORD>(contents.size()), &written,
                     nullptr)) {
      error = last_error();
    }
    contents.remove_prefix(written);
  }
  // Flushed and moved through to the disk: Windows has no sync of a volume
  // that needs no administrator.
  if (error == 0 && !::FlushFileBuffers(output)) {
    error = last_error();
  }
  if (!::CloseHandle(output) && error == 0) {
    error = last_error();
  }
  return error;
}

}  // namespace

ReplaceResult RealDisk::replace_file(const char* file, std::string_view contents) {
  const std::string path = path_of(file);
  const std::wstring target = widen(path);
  if (const SysError error = check_replace(target); error != 0) {
    return {.error = error};
  }
  std::string temporary_name;
  bool made = false;
  SysError error = write_flushed_temporary(path, contents, temporary_name, made);
  if (!made) {
    return {.error = error, .temporary_file = true};
  }
  const std::wstring temporary = widen(temporary_name);
  if (error == 0 && !::MoveFileExW(temporary.c_str(), target.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = last_error();
  }
  if (error != 0 && !::DeleteFileW(temporary.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
    return {.error = error,
            .left_behind = temporary_name.substr(directory_.size()),
            .left_behind_error = last_error()};
  }
  return {.error = error};
}

SysError RealDisk::write_new_file(const char* file, std::string_view contents) {
  const std::string path = path_of(file);
  std::string temporary_name;
  bool made = false;
  SysError error = write_flushed_temporary(path, contents, temporary_name, made);
  if (!made) {
    return error;
  }
  const std::wstring temporary = widen(temporary_name);
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the list exists.
  if (error == 0 &&
      !::MoveFileExW(temporary.c_str(), widen(path).c_str(), MOVEFILE_WRITE_THROUGH)) {
    error = last_error();
  }
  if (error != 0) {
    ::DeleteFileW(temporary.c_str());
  }
  return error;
}

SysError RealDisk::read_file_start(const char* file, std::size_t max_bytes, std::string& contents) {
  const HANDLE handle = ::CreateFileW(widen(path_of(file)).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return last_error();
  }
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    return kNotRegularFile;
  }
  const SysError error =
      read_up_to(max_bytes, contents, [&](char* buffer, std::size_t size, std::size_t& got) {
        DWORD count = 0;
        const bool read = ::ReadFile(handle, buffer, static_cast<DWORD>(size), &count, nullptr);
        got = count;
        return read ? 0 : last_error();
      });
  ::CloseHandle(handle);
  return error;
}

SysError RealDisk::identify(const char* path, FileIdentity& identity) {
  return identify_file(widen(path_of(path)), identity);
}

// Windows renames in one step (MoveFileExW), never by a link and an
// unlink, so no stopped rename leaves a file under two names to be told
// by its bytes.
bool RealDisk::same_contents(const char* /*a*/, const char* /*b*/) {
  return false;
}

SysError RealDisk::remove_file(const char* path) {
  return ::DeleteFileW(widen(path_of(path)).c_str()) ? 0 : last_error();
}

SysError RealDisk::list_directory(const std::function<void(std::string_view name)>& visit) {
  WIN32_FIND_DATAW entry{};
  const std::wstring pattern = widen(path_of("*"));
  const HANDLE search =
      ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                         FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    return ::GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : last_error();
  }
  do {
    visit(narrow(entry.cFileName));
  } while (::FindNextFileW(search, &entry));
  const SysError error = ::GetLastError() == ERROR_NO_MORE_FILES ? 0 : last_error();
  ::FindClose(search);
  return error;
}

std::string RealDisk::describe_error(SysError error) const {
  if (error == kNotRegularFile) {
    return "Not a regular file";
  }
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length > 0 ? narrow(std::wstring_view(buffer, length)) : "";
  ::LocalFree(buffer);
  while (!text.empty() &&
         (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(error) : text;
}

bool RealDisk::is_permission_denied(SysError error) const {
  return error == ERROR_ACCESS_DENIED;
}

bool RealDisk::is_not_found(SysError error) const {
  return error == ERROR_FILE_NOT_FOUND;
}

bool RealDisk::is_already_exists(SysError error) const {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

}  // namespace pairconv
