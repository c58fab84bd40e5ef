// The manifest ".info": the count in plain decimal on the first line and 1000
// on the second, each ended by the platform's text line end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "disk.h"

namespace pairconv {

inline constexpr const char* kManifestName = ".info";
inline constexpr int kManifestSecondValue = 1000;

// The manifest's bytes for `count`.
std::string format_manifest(int count, std::string_view line_end);

// The count a manifest records, or nothing when `contents` is not exactly a
// manifest (either line end is accepted, so one written on another platform
// reads back too).
std::optional<int> parse_manifest(std::string_view contents);

// Replaces the manifest in the working directory as one atomic step, its
// lines ended with the system's `line_end`.
ReplaceResult write_manifest(Disk& disk, int count, std::string_view line_end);

// Reads the count recorded in the working directory's manifest. `malformed`
// is set when the file was read but is not a manifest, and `torn` as well
// when it is empty or all zeros, as a crash leaves a manifest whose data
// never reached the disk.
SysError read_manifest(Disk& disk, int& count, bool& malformed, bool* torn = nullptr);

// Whether `name` is one of the temporary files a manifest is written
// through (".info.tmp.PID.N"), which a run killed while writing it leaves.
bool is_manifest_temporary(std::string_view name);

// What an undo leaves of the manifest at its end.
enum class ManifestAfterUndo {
  kUntouched,          // a rename failed, or there was no readable manifest
  kKeptForLaterPairs,  // it records more pairs than the undo covered, still converted
  kRemoved,            // every pair it records is back
};

// The manifest goes only once every pair it records is back, so a partial
// or failed undo leaves the record of what is still converted.
// A torn manifest (empty: see read_manifest) records nothing, and goes too.
ManifestAfterUndo manifest_after_undo(bool every_rename_succeeded, std::optional<int> recorded,
                                      int count, bool torn = false);

}  // namespace pairconv
