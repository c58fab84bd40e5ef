// The disk itself: the system's calls behind the Disk interface, defined
// once for POSIX (posix/real_disk.cpp) and once for Windows
// (windows/real_disk.cpp).
#pragma once

#include <optional>
#include <string>

#include "directory_lock.h"
#include "disk.h"

namespace pairconv {

class RealDisk final : public Disk {
 public:
  RealDisk() = default;
  ~RealDisk() override;

  // Never changes the process's working directory: every call names its
  // files by the directory's path, so that disks in several threads each
  // work in their own.
  SysError enter_directory(const std::string& dir) override;
  // Held until the disk is destroyed or the process ends.
  DirectoryClaim claim_directory() override;
  SysError list_directory(const std::function<void(std::string_view name)>& visit) override;
  SysError identify(const char* path, FileIdentity& identity) override;
  SysError read_file_start(const char* file, std::size_t max_bytes, std::string& contents) override;
  // Where the filesystem refuses the atomic no-replace rename, a hard link
  // then an unlink of the old name; where it has neither, a check then a
  // plain rename.
  SysError rename_no_replace(const char* from_name, const char* to_name) override;
  SysError remove_file(const char* path) override;
  bool same_contents(const char* a, const char* b) override;
  // Through a temporary file beside `path`, renamed over it (on Windows,
  // flushed first and renamed through to the disk).
  // The new file keeps the permissions of the regular file it replaces, and
  // gets the mode any newly created file gets when there was none.
  ReplaceResult replace_file(const char* file, std::string_view contents) override;
  SysError write_new_file(const char* file, std::string_view contents) override;
#if !defined(_WIN32)
  [[nodiscard]] bool names_a_regular_file_or_nothing(const char* file) override;
  SysError write_into(const char* file, std::string_view contents) override;
#endif
  // Sets a descriptor aside for the temporary file.
  SysError prepare_replacement(const char* file) override;
  // syncfs on Linux, sync elsewhere on POSIX; on Windows, where a volume
  // cannot be flushed without an administrator, each rename goes through to
  // the disk as it is done and each manifest is flushed as it is written
  // instead.
  SysError sync_filesystem() override;

  [[nodiscard]] std::string describe_error(SysError error) const override;
  [[nodiscard]] bool is_not_found(SysError error) const override;
  [[nodiscard]] bool is_permission_denied(SysError error) const override;
  [[nodiscard]] bool is_already_exists(SysError error) const override;

  // The file `name` of the directory entered, as the system's calls take it.
  [[nodiscard]] std::string path_of(const char* name) const {
    return directory_ + name;
  }
  // The directory entered, as the system's calls take it ("." for none).
  [[nodiscard]] std::string directory_path() const;

 private:
  std::optional<DirectoryLock> lock_;
  std::string directory_;                 // with its separator, or empty for the current directory
  std::optional<FileIdentity> identity_;  // of the directory entered, as entered
  // The descriptor prepare_replacement set aside; -1 for none (Windows
  // has no such limit).
  int spare_ = -1;

  // The directory's descriptor the lock holds, or -1.
  [[nodiscard]] int held_descriptor() const;
};

}  // namespace pairconv
