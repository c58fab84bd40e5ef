// The dry run's reads, which are the real disk's on every platform.
#include "dry_run_disk.h"

namespace pairconv {

SysError DryRunDisk::enter_directory(const std::string& dir) {
  return change_directory(dir);
}

SysError DryRunDisk::list_directory(const std::function<void(std::string_view name)>& visit) {
  return list_current_directory(visit);
}

SysError DryRunDisk::identify(const char* path, FileIdentity& identity) {
  return identify_file(path, identity);
}

SysError DryRunDisk::read_file_start(const char* path, std::size_t max_bytes,
                                     std::string& contents) {
  return pairconv::read_file_start(path, max_bytes, contents);
}

}  // namespace pairconv
