/*
 * Forwards each disk operation to the platform layer's free functions and returns their results
 * unchanged, except for the directory claim, whose lock is kept in lock_ and whose outcome is
 * translated into a DirectoryClaim.
 */
#include "real_disk.h"

namespace pairconv {

SysError RealDisk::enter_directory(const std::string& dir) {
  return change_directory(dir);
}

DirectoryClaim RealDisk::claim_directory() {
  // It is the current directory that gets claimed, so enter_directory must come first when another
  // one is meant.
  lock_.emplace(DirectoryLock::claim_current_directory());
  switch (lock_->outcome()) {
    case DirectoryLock::Outcome::kLocked:
      return {};
    case DirectoryLock::Outcome::kHeldElsewhere:
      return {.outcome = DirectoryClaim::Outcome::kHeldElsewhere, .holder = lock_->holder()};
    case DirectoryLock::Outcome::kUnsupported:
      break;
  }
  return {.outcome = DirectoryClaim::Outcome::kUnsupported, .error = lock_->error()};
}

SysError RealDisk::list_directory(const std::function<void(std::string_view name)>& visit) {
  return list_current_directory(visit);
}

SysError RealDisk::identify(const char* path, FileIdentity& identity) {
  return identify_file(path, identity);
}

SysError RealDisk::read_file_start(const char* path, std::size_t max_bytes, std::string& contents) {
  // The qualifier is needed: the bare name would find this member first and call itself without
  // end.
  return pairconv::read_file_start(path, max_bytes, contents);
}

SysError RealDisk::rename_no_replace(const char* from, const char* to) {
  return pairconv::rename_no_replace(from, to);
}

SysError RealDisk::remove_file(const char* path) {
  return pairconv::remove_file(path);
}

ReplaceResult RealDisk::replace_file(const char* path, std::string_view contents) {
  return replace_file_atomically(path, contents);
}

}  // namespace pairconv
