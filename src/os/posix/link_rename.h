// The no-replace rename for filesystems that refuse the atomic one (NTFS
// through ntfs-3g, some FUSE and network filesystems): a hard link cannot
// replace an existing name either, and once it is made the old name goes.
#pragma once

#include <functional>

#include "disk.h"

namespace pairconv {

// The calls the fallback makes: the system's own, or a test's.
struct LinkCalls {
  std::function<SysError(const char* existing, const char* new_name)> link;
  std::function<SysError(const char* path)> unlink;
  std::function<SysError(const char* path, FileIdentity& identity)> identify;
};

// Renames `from` to `to` through a link and an unlink. It never removes the
// last name of a file: when the old name is already gone by the unlink (some
// other process removed it), the file is under `to` alone and the rename is
// done; when the unlink fails otherwise, the new link is taken back only
// while both names are still the one file.
SysError rename_by_link(const char* from, const char* to, const LinkCalls& calls);

}  // namespace pairconv
