// The directory lock on Windows: a named mutex for the directory's volume
// serial number and file ID, which Windows gives up when the process ends.
#include <windows.h>

#include <cstdio>

#include "directory_lock.h"
#include "utf16.h"

namespace pairconv {

namespace {

// The name of the mutex of the directory `path`, made from its volume serial
// number and file ID so that two spellings of one directory meet; the
// system's error when the directory cannot be asked.
SysError name_mutex_of(const std::string& path, wchar_t (&name)[80]) {
  const HANDLE directory =
      ::CreateFileW(widen(path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) {
    return static_cast<SysError>(::GetLastError());
  }
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = ::GetFileInformationByHandle(directory, &information) != 0;
  const SysError information_error = known ? 0 : static_cast<SysError>(::GetLastError());
  ::CloseHandle(directory);
  if (!known) {
    return information_error;
  }
  // Global, so that runs in other sessions on the machine meet too.
  std::swprintf(name, sizeof name / sizeof name[0], L"Global\\pairconv-%08lx-%08lx%08lx",
                static_cast<unsigned long>(information.dwVolumeSerialNumber),
                static_cast<unsigned long>(information.nFileIndexHigh),
                static_cast<unsigned long>(information.nFileIndexLow));
  return 0;
}

}  // namespace

DirectoryLock DirectoryLock::take(const std::string& path) {
  wchar_t name[80];
  if (const SysError error = name_mutex_of(path, name); error != 0) {
    return {{.outcome = DirectoryClaim::Outcome::kUnsupported, .error = error}, -1};
  }
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) {
    // Another user's run holds a mutex of that name that this user may not open.
    const SysError create_error = static_cast<SysError>(::GetLastError());
    if (create_error == ERROR_ACCESS_DENIED) {
      return {{.outcome = DirectoryClaim::Outcome::kHeldElsewhere}, -1};
    }
    return {{.outcome = DirectoryClaim::Outcome::kUnsupported, .error = create_error}, -1};
  }
  const DWORD wait = ::WaitForSingleObject(mutex, 0);
  // An abandoned mutex is one whose run ended without letting it go.
  if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) {
    return {{}, reinterpret_cast<std::intptr_t>(mutex)};
  }
  ::CloseHandle(mutex);
  return {{.outcome = DirectoryClaim::Outcome::kHeldElsewhere}, -1};
}

DirectoryClaim DirectoryLock::look_at(const std::string& path) {
  wchar_t name[80];
  if (name_mutex_of(path, name) != 0) {
    return {};
  }
  // The mutex lives while a run has it open: opened only to see that it
  // exists, never waited on, so this look owns nothing.
  const HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, name);
  if (mutex != nullptr) {
    ::CloseHandle(mutex);
    return {.outcome = DirectoryClaim::Outcome::kHeldElsewhere};
  }
  // Another user's run holds one this user may not open.
  if (::GetLastError() == ERROR_ACCESS_DENIED) {
    return {.outcome = DirectoryClaim::Outcome::kHeldElsewhere};
  }
  return {};
}

int DirectoryLock::directory_descriptor() const {
  return -1;
}

DirectoryLock::~DirectoryLock() {
  if (handle_ != -1) {
    const auto mutex = reinterpret_cast<HANDLE>(handle_);
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
  }
}

}  // namespace pairconv
