// The step that ends a run: the manifest written after a conversion, and
// removed, kept or left untouched after an undo, each told the way the run
// tells what it does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console.h"
#include "disk.h"
#include "listing.h"

namespace pairconv {

// What a run says when the manifest it replaced changed hands: the new file
// belongs to this user, where the old one was another's.
std::string ownership_notice(const std::string& file, const Ownership& before,
                             const Ownership& after);

// Writes the manifest for `count` with the system's `line_end`; false after
// saying why it could not be.
bool write_manifest_after_conversion(Disk& disk, Console& console, const Listing& listing,
                                     int count, std::string_view line_end);

// Removes the manifest once the undo of pairs 1 to `count` brought back
// every pair it records, or keeps it; false after saying why it could not
// be removed.
bool settle_manifest_after_undo(Disk& disk, Console& console, const Listing& listing, int count,
                                std::optional<int> recorded, bool every_rename_succeeded,
                                bool torn = false);

}  // namespace pairconv
