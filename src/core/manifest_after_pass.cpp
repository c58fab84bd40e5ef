/*
 * Finishes a run by writing or settling the manifest and telling the result. After a conversion
 * the file is replaced first, then problems are reported, and the listing line comes only once the
 * write succeeded. After an undo, manifest_after_undo decides from the recorded and undone counts,
 * and the file is touched only when it has to go.
 */
#include "manifest_after_pass.h"

#include "manifest.h"

namespace pairconv {

std::string ownership_notice(const std::string& file, const Ownership& before,
                             const Ownership& after) {
  // Names what changed: the user, the group, or both.
  const auto owner = [&](const Ownership& ownership) {
    // Both calls compare before with after and differ only in whose numbers they print, so the two
    // halves name the same parts: user 0 to 1000 with the group unchanged gives "user 1000, not
    // user 0".
    std::string named;
    if (after.user != before.user) {
      named = "user " + std::to_string(ownership.user);
    }
    if (after.group != before.group) {
      named += (named.empty() ? "group " : " and group ") + std::to_string(ownership.group);
    }
    return named;
  };
  return file + " now belongs to " + owner(after) + ", not " + owner(before) +
         " as before (only root may give a file away); its permissions and ACL are kept";
}

bool write_manifest_after_conversion(Disk& disk, Console& console, const Listing& listing,
                                     int count, std::string_view line_end) {
  const std::string manifest = console.quoted(kManifestName);
  const ReplaceResult result = write_manifest(disk, count, line_end);
  if (result.error != 0) {
    console.error(
        (result.temporary_file ? "cannot create a temporary file beside " : "cannot write ") +
            manifest,
        disk.describe_error(result.error));
  }
  // Checked apart from the write's own error, and before the early return, so a leftover file is
  // reported in either case.
  if (!result.left_behind.empty()) {
    console.error("cannot remove the temporary file " + console.quoted(result.left_behind),
                  disk.describe_error(result.left_behind_error));
  }
  if (result.error != 0) {
    return false;
  }
  if (result.owner_after != result.owner_before) {
    console.error(ownership_notice(manifest, result.owner_before, result.owner_after));
  }
  listing.deed(Deed::kWrote, manifest + " (" + std::to_string(count) + ", " +
                                 std::to_string(kManifestSecondValue) + ")");
  return true;
}

bool settle_manifest_after_undo(Disk& disk, Console& console, const Listing& listing, int count,
                                std::optional<int> recorded, bool every_rename_succeeded,
                                bool torn) {
  const std::string manifest = console.quoted(kManifestName);
  switch (manifest_after_undo(every_rename_succeeded, recorded, count, torn)) {
    case ManifestAfterUndo::kUntouched:
      // Failed renames do not make this false; that is kept for a removal that failed.
      return true;
    case ManifestAfterUndo::kKeptForLaterPairs:
      // recorded holds a value here, as this case is chosen only for a count below it, such as 4
      // undone of 10.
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
