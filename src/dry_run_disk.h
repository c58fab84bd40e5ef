// The dry run's disk: the real disk for reading, and nothing changes.
// Each change only tells what the real call would fail with for reasons
// visible now (zero when it would succeed), checking what the system checks
// in the order it checks it, so that a dry run reports the very error the
// real run would.
#pragma once

#include <memory>

#include "real_disk.h"

namespace pairconv {

class DryRunDisk : public RealDisk {
 public:
  DryRunDisk();
  ~DryRunDisk() override;
  DryRunDisk(const DryRunDisk&) = delete;
  DryRunDisk& operator=(const DryRunDisk&) = delete;

  // A dry run changes nothing, so it needs no claim on the directory.
  DirectoryClaim claim_directory() override { return {}; }
  // A read-only filesystem, a missing source, an existing target, no write
  // and search permission on the directory, or the sticky-bit rule.
  SysError rename_no_replace(const char* from, const char* to) override;
  SysError remove_file(const char* path) override;
  // A protected or read-only target, a directory in its place, a read-only
  // filesystem: the very checks the real replacement makes first.
  ReplaceResult replace_file(const char* path, std::string_view contents) override;

 private:
  // What the platform's checks keep about the directories they looked at:
  // a dry run changes nothing, so each is looked up once.
  struct DirectoryFacts;
  std::unique_ptr<DirectoryFacts> facts_;
};

}  // namespace pairconv
