#include "resume.h"

namespace pairconv {

FileState file_state(const char* from, const char* to, Disk& disk) {
  FileIdentity source;
  FileIdentity target;
  const SysError source_error = disk.identify(from, source);
  const SysError target_error = disk.identify(to, target);
  if (source_error == 0 && disk.is_not_found(target_error)) {
    return FileState::kAtSource;
  }
  if (disk.is_not_found(source_error) && target_error == 0) {
    return FileState::kAtTarget;
  }
  // Where the filesystem numbers each name apart (sshfs), the two names of
  // one file are told by their bytes: the old name then holds nothing the
  // new one does not.
  if (source_error == 0 && target_error == 0 &&
      (source == target || disk.same_contents(from, to))) {
    return FileState::kLinkedBoth;
  }
  return FileState::kUnclear;
}

RenameResult resume_rename(const char* from, const char* to, Disk& disk) {
  // Most files are still to move: try that first, and look at the disk only
  // when it fails, so a resumed pass costs what a plain one does.
  const SysError error = disk.rename_no_replace(from, to);
  if (error == 0) {
    return {};
  }
  switch (file_state(from, to, disk)) {
    case FileState::kAtTarget:
      return {.already_in_place = true};
    case FileState::kLinkedBoth:
      // The file is safe under its new name (both names were one file just
      // now); dropping the old one is all that was left of the rename. Gone
      // already, it was dropped by another process: the rename is done.
      if (const SysError removal = disk.remove_file(from); !disk.is_not_found(removal)) {
        return {.error = removal};
      }
      return {};
    case FileState::kAtSource:
    case FileState::kUnclear:
      break;
  }
  // The failure stands, with the same report a plain run gives it.
  return {.error = error};
}

}  // namespace pairconv
