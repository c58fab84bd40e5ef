/*
 * Changes the manifest through the given Disk at the end of a run, then reports on the Console. A
 * failure is printed whatever Telling says and returns false, while a success is told only when
 * shown. The wording follows telling.dry_run and not the disk, so the flag and the disk passed in
 * must agree.
 */
#include "manifest_steps.h"

#include "manifest.h"

namespace pairconv {

void Telling::tell(Console& console, std::string_view done, std::string_view foreseen,
                   const std::string& what) const {
  if (shown()) {
    console.line(std::string(dry_run ? foreseen : done) + " " + what);
  }
}

bool write_manifest_after_conversion(Disk& disk, Console& console, const Telling& telling,
                                     int count) {
  const std::string manifest = console.quoted(kManifestName);
  const ReplaceResult result = write_manifest(disk, count);
  if (result.error != 0) {
    console.error(
        (result.temporary_file ? "cannot create a temporary file beside " : "cannot write ") +
            manifest,
        result.error);
    return false;
  }
  telling.tell(
      console, "wrote", "would write",
      manifest + " (" + std::to_string(count) + ", " + std::to_string(kManifestSecondValue) + ")");
  return true;
}

bool settle_manifest_after_undo(Disk& disk, Console& console, const Telling& telling, int count,
                                std::optional<int> recorded, bool every_rename_succeeded) {
  const std::string manifest = console.quoted(kManifestName);
  switch (manifest_after_undo(every_rename_succeeded, recorded, count)) {
    case ManifestAfterUndo::kLeave:
      return true;
    case ManifestAfterUndo::kKeep:
      // manifest_after_undo may answer kKeep only when a count was recorded, since dereferencing
      // an empty optional is undefined.
      telling.tell(console, "kept", "would keep",
                   manifest + " (it records " + std::to_string(*recorded) + " pairs)");
      return true;
    case ManifestAfterUndo::kRemove:
      break;
  }
  // Only kRemove gets here; the other two outcomes have returned true without touching the disk.
  if (const SysError error = disk.remove_file(kManifestName); error != 0) {
    console.error("cannot remove " + manifest, error);
    return false;
  }
  telling.tell(console, "removed", "would remove", manifest);
  return true;
}

}  // namespace pairconv
