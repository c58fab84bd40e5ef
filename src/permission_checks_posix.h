// What the kernel checks before it adds, renames, replaces or removes a
// directory entry, checked the same way without changing anything: for the
// dry run, which must report the very error the real call would, and for
// the manifest's replacement, which refuses what opening to write would.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

#include "platform.h"

namespace pairconv {

// The directory part of `path`: "." for a bare name.
std::string directory_of(const char* path);

// A filesystem mounted read-only refuses any change first (EROFS).
SysError check_writable_filesystem(const std::string& directory);

// A change of an entry needs write and search permission on its directory,
// as the effective user.
SysError check_directory_writable(const std::string& directory);

// In a sticky directory (mode 1777, like /tmp) only the owner of a file or
// of the directory, or a privileged user, may rename, replace or remove it.
SysError sticky_rule(const struct stat& directory_status, const struct stat& entry);
SysError check_sticky_rule(const std::string& directory, const struct stat& entry);

// Everything replacing `path` through a temporary file would meet before it
// writes a byte: a link is replaced itself, a directory cannot be, and an
// existing regular file must be writable by the effective user, as it would
// have to be for opening it to write. On success `kept_mode` holds the
// permission bits of an existing regular file, which its replacement keeps.
SysError check_replace(const char* path, std::optional<mode_t>& kept_mode);

}  // namespace pairconv
