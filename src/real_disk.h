// The disk itself, through the platform layer.
#pragma once

#include <optional>

#include "directory_lock.h"
#include "disk.h"

namespace pairconv {

// Carries out the Disk operations and keeps nothing between calls except the lock, so the
// directory entered is not recorded here.
class RealDisk : public Disk {
 public:
  SysError enter_directory(const std::string& dir) override;
  DirectoryClaim claim_directory() override;
  SysError list_directory(const std::function<void(std::string_view name)>& visit) override;
  SysError identify(const char* path, FileIdentity& identity) override;
  SysError read_file_start(const char* path, std::size_t max_bytes, std::string& contents) override;
  SysError rename_no_replace(const char* from, const char* to) override;
  SysError remove_file(const char* path) override;
  ReplaceResult replace_file(const char* path, std::string_view contents) override;

 private:
  // Starts empty. As a member it is destroyed with the disk, which in run_command_line happens
  // after run() returns.
  std::optional<DirectoryLock> lock_;
};

}  // namespace pairconv
