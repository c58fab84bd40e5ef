#include "resume.h"

namespace pairconv {

FileState file_state(const char* from, const char* to, const ResumeDisk& disk) {
  FileIdentity source;
  FileIdentity target;
  const SysError source_error = disk.identify(from, source);
  const SysError target_error = disk.identify(to, target);
  if (source_error == 0 && is_not_found(target_error)) {
    return FileState::kAtSource;
  }
  if (is_not_found(source_error) && target_error == 0) {
    return FileState::kAtTarget;
  }
  if (source_error == 0 && target_error == 0 && source == target) {
    return FileState::kLinkedBoth;
  }
  return FileState::kUnclear;
}

RenameResult resume_rename(const char* from, const char* to, const ResumeDisk& disk) {
  switch (file_state(from, to, disk)) {
    case FileState::kAtTarget:
      return {.already_in_place = true};
    case FileState::kLinkedBoth:
      // The file is safe under its new name; dropping the old one is all
      // that was left of the rename.
      return {.error = disk.remove(from)};
    case FileState::kAtSource:
    case FileState::kUnclear:
      break;
  }
  // Unclear states go through the rename as well, which fails with the
  // same report a plain run gives them.
  return {.error = disk.rename(from, to)};
}

}  // namespace pairconv
