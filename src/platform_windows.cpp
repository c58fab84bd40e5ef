// The platform layer on Windows, through the wide-character Win32 calls so
// that any directory name works.
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <string>

#include "platform.h"

namespace pairconv {

namespace {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) {
    return {};
  }
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string narrow(std::wstring_view wide) {
  if (wide.empty()) {
    return {};
  }
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
  return utf8;
}

SysError last_error() {
  return static_cast<SysError>(::GetLastError());
}

bool exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Opens `path` itself (a link, not its target) for deletion, the access that
// moving or deleting it needs, and closes it again.
SysError check_delete_access(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(
      path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return last_error();
  }
  ::CloseHandle(file);
  return 0;
}

// Everything replace_file_atomically would meet before it writes a byte, and
// so all its dry run can know: a directory cannot be replaced by a file, and
// a file with the read-only attribute is protected on purpose. Both refuse
// with ERROR_ACCESS_DENIED, as MoveFileExW and opening to write would.
SysError check_replace(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const SysError error = last_error();
    return error == ERROR_FILE_NOT_FOUND ? 0 : error;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return ERROR_ACCESS_DENIED;
  }
  return 0;
}

}  // namespace

std::string_view text_line_end() {
  return "\r\n";
}

std::string_view path_separator() {
  return "\\";
}

SysError rename_no_replace(const char* from, const char* to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists, in
  // the same step as the rename.
  const std::wstring source = widen(from);
  if (!::MoveFileExW(source.c_str(), widen(to).c_str(), 0)) {
    return last_error();
  }
  // Wine reports a move onto another link of the same file as done and
  // leaves both names, as POSIX rename does; the name is still there then.
  if (exists(source)) {
    return ERROR_ALREADY_EXISTS;
  }
  return 0;
}

SysError probe_rename_no_replace(const char* from, const char* to) {
  // A missing source, or one this user may not move, fails first.
  if (const SysError error = check_delete_access(widen(from)); error != 0) {
    return error;
  }
  if (exists(widen(to))) {
    return ERROR_ALREADY_EXISTS;
  }
  return 0;
}

ReplaceResult replace_file_atomically(const char* path, std::string_view contents) {
  const std::wstring target = widen(path);
  if (const SysError error = check_replace(target); error != 0) {
    return {.error = error};
  }
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = target + L".tmp." + std::to_wstring(::GetCurrentProcessId()) + L"." +
                std::to_wstring(attempt);
    file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && (::GetLastError() != ERROR_FILE_EXISTS || attempt >= 100)) {
      return {.error = last_error(), .temporary_file = true};
    }
  }
  SysError error = 0;
  while (error == 0 && !contents.empty()) {
    DWORD written = 0;
    if (!::WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written,
                     nullptr)) {
      error = last_error();
    }
    contents.remove_prefix(written);
  }
  if (error == 0 && !::FlushFileBuffers(file)) {
    error = last_error();
  }
  if (!::CloseHandle(file) && error == 0) {
    error = last_error();
  }
  if (error == 0 && !::MoveFileExW(temporary.c_str(), target.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = last_error();
  }
  if (error != 0) {
    ::DeleteFileW(temporary.c_str());
  }
  return {.error = error};
}

SysError probe_replace_file(const char* path) {
  return check_replace(widen(path));
}

SysError read_file_start(const char* path, std::size_t max_bytes, std::string& contents) {
  const HANDLE file = ::CreateFileW(widen(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return last_error();
  }
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    return kNotRegularFile;
  }
  contents.assign(max_bytes, '\0');
  std::size_t filled = 0;
  SysError error = 0;
  while (filled < contents.size()) {
    DWORD got = 0;
    if (!::ReadFile(file, contents.data() + filled, static_cast<DWORD>(contents.size() - filled),
                    &got, nullptr)) {
      error = last_error();
      break;
    }
    if (got == 0) {
      break;
    }
    filled += got;
  }
  ::CloseHandle(file);
  contents.resize(filled);
  return error;
}

SysError identify_file(const char* path, FileIdentity& identity) {
  // No access is asked for, so a file that is open elsewhere, or read-only,
  // can still be identified; a link is identified itself, not its target.
  const HANDLE file = ::CreateFileW(
      widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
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

SysError remove_file(const char* path) {
  return ::DeleteFileW(widen(path).c_str()) ? 0 : last_error();
}

SysError probe_remove_file(const char* path) {
  const std::wstring file = widen(path);
  const DWORD attributes = ::GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return last_error();
  }
  // DeleteFileW refuses a directory and a read-only file alike.
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return ERROR_ACCESS_DENIED;
  }
  return check_delete_access(file);
}

SysError change_directory(const std::string& dir) {
  return ::SetCurrentDirectoryW(widen(dir).c_str()) ? 0 : last_error();
}

SysError list_current_directory(const std::function<void(std::string_view name)>& visit) {
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileExW(L"*", FindExInfoBasic, &entry, FindExSearchNameMatch,
                                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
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

std::string describe_error(SysError error) {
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

bool is_not_found(SysError error) {
  return error == ERROR_FILE_NOT_FOUND;
}

std::vector<std::string> command_line_arguments(int, char**) {
  // The narrow argv is in the ANSI code page and may have lost characters;
  // the wide command line has them all.
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int index = 1; index < count; ++index) {
    arguments.push_back(narrow(wide[index]));
  }
  ::LocalFree(wide);
  return arguments;
}

void ensure_standard_streams_open() {}

}  // namespace pairconv
