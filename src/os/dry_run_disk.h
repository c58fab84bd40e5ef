// The dry run's disk: it reads through a real disk of its own, and changes
// nothing.
// Each change only tells what the real call would fail with for reasons
// visible now (zero when it would succeed), checking what the system checks
// in the order it checks it, so that a dry run reports the very error the
// real run would. The checks are defined once for POSIX
// (posix/dry_run_disk.cpp) and once for Windows (windows/dry_run_disk.cpp).
#pragma once

#include <memory>

#include "directory_lock.h"
#include "real_disk.h"

namespace pairconv {

class DryRunDisk final : public Disk {
 public:
  DryRunDisk();
  ~DryRunDisk() override;

  SysError enter_directory(const std::string& dir) override { return reads_.enter_directory(dir); }
  // A dry run changes nothing, so it takes no claim on the directory; it
  // only looks whether another run holds it, as the real run would be
  // refused there.
  DirectoryClaim claim_directory() override {
    return DirectoryLock::look_at(reads_.directory_path());
  }
  SysError list_directory(const std::function<void(std::string_view name)>& visit) override {
    return reads_.list_directory(visit);
  }
  SysError identify(const char* path, FileIdentity& identity) override {
    return reads_.identify(path, identity);
  }
  SysError read_file_start(const char* path, std::size_t max_bytes,
                           std::string& contents) override {
    return reads_.read_file_start(path, max_bytes, contents);
  }
  bool same_contents(const char* a, const char* b) override { return reads_.same_contents(a, b); }

  // A read-only filesystem, a missing source, an existing target, no write
  // and search permission on the directory, or the sticky-bit rule.
  SysError rename_no_replace(const char* from_name, const char* to_name) override;
  SysError remove_file(const char* file) override;
  // A protected or read-only target, a directory in its place, a read-only
  // filesystem: the very checks the real replacement makes first.
  ReplaceResult replace_file(const char* file, std::string_view contents) override;
  // Writes nothing: the lists of a dry run go to a real disk.
  SysError write_new_file(const char* /*file*/, std::string_view /*contents*/) override {
    return 0;
  }

  [[nodiscard]] std::string describe_error(SysError error) const override {
    return reads_.describe_error(error);
  }
  [[nodiscard]] bool is_not_found(SysError error) const override {
    return reads_.is_not_found(error);
  }
  [[nodiscard]] bool is_permission_denied(SysError error) const override {
    return reads_.is_permission_denied(error);
  }
  [[nodiscard]] bool is_already_exists(SysError error) const override {
    return reads_.is_already_exists(error);
  }

 private:
  // What the system's checks keep about the directories they looked at: a
  // dry run changes nothing, so each is looked up once.
  struct DirectoryFacts;

  RealDisk reads_;
  std::unique_ptr<DirectoryFacts> facts_;
};

}  // namespace pairconv
