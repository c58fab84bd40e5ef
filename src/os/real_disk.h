// The disk itself: the system's calls behind the Disk interface, defined
// once for POSIX (posix/real_disk.cpp) and once for Windows
// (windows/real_disk.cpp).
#pragma once

#include <optional>

#include "directory_lock.h"
#include "disk.h"

namespace pairconv {

class RealDisk final : public Disk {
 public:
  RealDisk() = default;

  SysError enter_directory(const std::string& dir) override;
  // Held until the disk is destroyed or the process ends.
  DirectoryClaim claim_directory() override;
  SysError list_directory(const std::function<void(std::string_view name)>& visit) override;
  SysError identify(const char* path, FileIdentity& identity) override;
  SysError read_file_start(const char* path, std::size_t max_bytes, std::string& contents) override;
  // Where the filesystem refuses the atomic no-replace rename, a hard link
  // then an unlink of the old name; where it has neither, a check then a
  // plain rename.
  SysError rename_no_replace(const char* from, const char* to) override;
  SysError remove_file(const char* path) override;
  // Through a temporary file beside `path`, synced, then renamed over it.
  // The new file keeps the permissions of the regular file it replaces, and
  // gets the mode any newly created file gets when there was none.
  ReplaceResult replace_file(const char* path, std::string_view contents) override;

  [[nodiscard]] std::string describe_error(SysError error) const override;
  [[nodiscard]] bool is_not_found(SysError error) const override;
  [[nodiscard]] bool is_permission_denied(SysError error) const override;

 private:
  std::optional<DirectoryLock> lock_;
};

}  // namespace pairconv
