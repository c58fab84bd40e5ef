// What Windows checks before a file is moved, replaced or deleted, checked
// the same way without changing anything: for the dry run, and for the
// manifest's replacement, which refuses what opening to write would.
#pragma once

#include <string>

#include "disk.h"

namespace pairconv {

// Opens `path` itself (a link, not its target) for deletion, the access that
// moving or deleting it needs, and closes it again.
SysError check_delete_access(const std::wstring& path);

// Everything replacing `path` would meet before it writes a byte: a
// directory cannot be replaced by a file, and a file with the read-only
// attribute is protected on purpose. Both refuse with ERROR_ACCESS_DENIED,
// as MoveFileExW and opening to write would.
SysError check_replace(const std::wstring& path);

}  // namespace pairconv
