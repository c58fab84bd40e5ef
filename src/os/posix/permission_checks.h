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
  SysError access = 0;        // no write and search permission for the effective user, or
                              // EPERM for an immutable directory (chattr +i)
  bool append_only = false;   // chattr +a: entries may be added, never renamed or removed
  SysError status_error = 0;  // why `status` is unknown
  struct stat status {};      // for the sticky rule

  // `descriptor`, when not -1, is the directory's own, open already.
  static DirectoryFacts look_up(const std::string& directory, int descriptor = -1);
};

// Whether the effective user may change the entry `path` of `directory`,
// checked in the kernel's order: a read-only filesystem, then the entry
// itself (`entry` is filled when it exists, and `exists` says whether it
// does; a missing one fails unless `may_be_missing`, when only creating it
// is checked), then `after_lookup` where the call has more to look up (a
// rename's target), then write and search permission on the directory, and
// then an append-only directory, which refuses to let an entry go, and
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
// makes that file: a link is replaced itself, a directory cannot be, an
// existing regular file must be writable by the effective user, as it would
// have to be for opening it to write, and the temporary file must be free
// to be renamed over it (not in an append-only directory). On success
// `replaced` holds the status of an existing regular file, whose mode, ACL
// and owner its replacement keeps.
SysError check_replace(const char* path, const DirectoryFacts& directory,
                       std::optional<struct stat>& replaced);

// Whether the effective user may give a file it owns to `owner`: root (or
// CAP_CHOWN) may give it to anyone; others may only change its group, to one
// of their own.
bool may_give_file_to(const Ownership& owner);

// Who owns a file this process creates in `directory`: the effective user,
// and the effective group or, in a set-group-ID directory, the directory's.
Ownership new_file_owner(const DirectoryFacts& directory);

// Removing `path`: a directory is not a file to remove.
SysError check_remove(const char* path, const DirectoryFacts& directory);

}  // namespace pairconv
