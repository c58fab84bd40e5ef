// The manifest ".info": the count in plain decimal on the first line and 1000
// on the second, each ended by the platform's text line end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform.h"

namespace pairconv {

inline constexpr const char* kManifestName = ".info";
inline constexpr int kManifestSecondValue = 1000;

// The manifest's bytes for `count`.
std::string format_manifest(int count, std::string_view line_end);

// The count a manifest records, or nothing when `contents` is not exactly a
// manifest (either line end is accepted, so one written on another platform
// reads back too).
std::optional<int> parse_manifest(std::string_view contents);

// Replaces the manifest in the current directory as one atomic step.
ReplaceResult write_manifest(int count);

// Reads the count recorded in the current directory's manifest. `malformed`
// is set when the file was read but is not a manifest.
SysError read_manifest(int& count, bool& malformed);

}  // namespace pairconv
