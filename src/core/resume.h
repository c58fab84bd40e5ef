// Resuming an interrupted pass: each file is handled by where it stands on
// disk now, so a pass stopped at any point (even between the link and the
// unlink of the no-replace fallback) can be finished, or rolled back.
#pragma once

#include "disk.h"
#include "rename_pass.h"

namespace pairconv {

// Where one file of the pass stands between its old name and its new one.
enum class FileState {
  kAtSource,    // only the old name is there: the rename is still to do
  kAtTarget,    // only the new name is there: the rename was done before
  kLinkedBoth,  // both names are links to one file (or, where the filesystem
                // cannot tell, hold the same bytes): the rename stopped half-way
  kUnclear,     // two different files, or neither: the rename fails as usual
};

FileState file_state(const char* from, const char* to, Disk& disk);

// Takes `from` to `to` as far as it is still to go: renames it, accepts it
// as already in place, or removes the old name of a file that has both. The
// rename is tried first; only when it fails is the disk looked at.
RenameResult resume_rename(const char* from, const char* to, Disk& disk);

}  // namespace pairconv
