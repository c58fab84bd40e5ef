#include "manifest_after_pass.h"

#include "manifest.h"

namespace pairconv {

bool write_manifest_after_conversion(Disk& disk, Console& console, const Listing& listing,
                                     int count, std::string_view line_end) {
  const std::string manifest = console.quoted(kManifestName);
  const ReplaceResult result = write_manifest(disk, count, line_end);
  if (result.error != 0) {
    console.error(
        (result.temporary_file ? "cannot create a temporary file beside " : "cannot write ") +
            manifest,
        disk.describe_error(result.error));
    return false;
  }
  listing.deed(Deed::kWrote, manifest + " (" + std::to_string(count) + ", " +
                                 std::to_string(kManifestSecondValue) + ")");
  return true;
}

bool settle_manifest_after_undo(Disk& disk, Console& console, const Listing& listing, int count,
                                std::optional<int> recorded, bool every_rename_succeeded) {
  const std::string manifest = console.quoted(kManifestName);
  switch (manifest_after_undo(every_rename_succeeded, recorded, count)) {
    case ManifestAfterUndo::kUntouched:
      return true;
    case ManifestAfterUndo::kKeptForLaterPairs:
      listing.deed(Deed::kKept, manifest + " (it records " + std::to_string(*recorded) + " pairs)");
      return true;
    case ManifestAfterUndo::kRemoved:
      break;
  }
  if (const SysError error = disk.remove_file(kManifestName); error != 0) {
    console.error("cannot remove " + manifest, disk.describe_error(error));
    return false;
  }
  listing.deed(Deed::kRemoved, manifest);
  return true;
}

}  // namespace pairconv
