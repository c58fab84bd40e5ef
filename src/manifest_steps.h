// The step that ends a run: the manifest written after a conversion, and
// removed, kept or left after an undo, each told the way the run tells what
// it does (in a dry run, as what it would do).
#pragma once

#include <optional>

#include "console.h"
#include "disk.h"

namespace pairconv {

// How a run tells what it does: listed under -v, foreseen under -n.
struct Telling {
  bool dry_run = false;
  bool verbose = false;

  // Whether what the run does is listed.
  [[nodiscard]] bool shown() const { return dry_run || verbose; }

  // Says "`done` `what`" (or "`foreseen` `what`" in a dry run) when shown.
  void tell(Console& console, std::string_view done, std::string_view foreseen,
            const std::string& what) const;
};

// Writes the manifest for `count`; false after saying why it could not be.
bool write_manifest_after_conversion(Disk& disk, Console& console, const Telling& telling,
                                     int count);

// Removes the manifest once the undo of pairs 1 to `count` brought back
// every pair it records, or keeps it; false after saying why it could not
// be removed.
bool settle_manifest_after_undo(Disk& disk, Console& console, const Telling& telling, int count,
                                std::optional<int> recorded, bool every_rename_succeeded);

}  // namespace pairconv
