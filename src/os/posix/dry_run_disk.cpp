// The dry run's changes on POSIX systems: what the kernel would check.
#include "dry_run_disk.h"

#include <string>

#include "permission_checks.h"

namespace pairconv {

// The facts of the last directory looked at. A dry run changes nothing, so
// they hold while the checks ask about the same one: a pass costs two lstat
// calls a file.
struct DryRunDisk::DirectoryFacts {
  bool known = false;
  std::string path;
  pairconv::DirectoryFacts facts;

  const pairconv::DirectoryFacts& of(const std::string& directory) {
    if (!known || path != directory) {
      known = true;
      path = directory;
      facts = pairconv::DirectoryFacts::look_up(directory);
    }
    return facts;
  }
};

DryRunDisk::DryRunDisk(RealDisk& reads)
    : reads_(reads), facts_(std::make_unique<DirectoryFacts>()) {}

DryRunDisk::~DryRunDisk() = default;

SysError DryRunDisk::rename_no_replace(const char* from, const char* to) {
  const std::string from_directory = directory_of(from);
  const std::string to_directory = directory_of(to);
  struct stat source {};
  bool exists = false;
  // The source leaves its directory, then the target joins its own.
  if (const SysError error = check_entry_change(from, facts_->of(from_directory), false, source,
                                                exists, check_target_free, to);
      error != 0) {
    return error;
  }
  return to_directory == from_directory ? 0 : facts_->of(to_directory).access;
}

SysError DryRunDisk::remove_file(const char* path) {
  return check_remove(path, facts_->of(directory_of(path)));
}

ReplaceResult DryRunDisk::replace_file(const char* path, std::string_view) {
  std::optional<mode_t> kept_mode;
  return {.error = check_replace(path, kept_mode)};
}

}  // namespace pairconv
