// What the kernel checks before it adds, renames, replaces or removes a
// directory entry, checked the same way without changing anything: for the
// dry run, which must report the very error the real call would, and for
// the manifest's replacement, which refuses what opening to write would.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

#include "disk.h"

namespace pairconv {

// The directory part of `path`: "." for a bare name.
std::string directory_of(const char* path);

// What the checks ask about a directory whose entries change.
struct DirectoryFacts {
  SysError filesystem = 0;    // EROFS: a filesystem mounted read-only refuses any change first
  SysError access = 0;        // no write and search permission for the effective user
  SysError status_error = 0;  // why `status` is unknown
  struct stat status {};      // for the sticky rule

  static DirectoryFacts look_up(const std::string& directory);
};

// Whether the effective user may change the entry `path` of `directory`,
// checked in the kernel's order: a read-only filesystem, then the entry
// itself (`entry` is filled when it exists, and `exists` says whether it
// does; a missing one fails unless `may_be_missing`, when only creating it
// is checked), then `after_lookup` where the call has more to look up (a
// rename's target), then write and search permission on the directory, and
// last the sticky rule: in a sticky directory (mode 1777, like /tmp) only
// the owner of a file or of the directory, or a privileged user, may rename,
// replace or remove it.
SysError check_entry_change(const char* path, const DirectoryFacts& directory, bool may_be_missing,
                            struct stat& entry, bool& exists,
                            SysError (*after_lookup)(const char* path, const char* other) = nullptr,
                            const char* other = nullptr);

// A rename's target must not exist, for the no-replace rename.
SysError check_target_free(const char* from, const char* to);

// Everything replacing `path` through a temporary file would meet before it
// writes a byte: a link is replaced itself, a directory cannot be, and an
// existing regular file must be writable by the effective user, as it would
// have to be for opening it to write. On success `kept_mode` holds the
// permission bits of an existing regular file, which its replacement keeps.
SysError check_replace(const char* path, std::optional<mode_t>& kept_mode);

// Removing `path`: a directory is not a file to remove.
SysError check_remove(const char* path, const DirectoryFacts& directory);

}  // namespace pairconv
