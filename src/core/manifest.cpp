#include "manifest.h"

#include <charconv>

namespace pairconv {

std::string format_manifest(int count, std::string_view line_end) {
  std::string contents = std::to_string(count);
  contents += line_end;
  contents += std::to_string(kManifestSecondValue);
  contents += line_end;
  return contents;
}

std::optional<int> parse_manifest(std::string_view contents) {
  int count = 0;
  if (std::from_chars(contents.data(), contents.data() + contents.size(), count).ec !=
      std::errc{}) {
    return std::nullopt;
  }
  // Comparing with what would be written accepts only the canonical form:
  // no plus sign, no leading zeros, nothing before or after.
  const bool canonical =
      contents == format_manifest(count, "\n") || contents == format_manifest(count, "\r\n");
  return canonical ? std::optional<int>(count) : std::nullopt;
}

ReplaceResult write_manifest(Disk& disk, int count, std::string_view line_end) {
  return disk.replace_file(kManifestName, format_manifest(count, line_end));
}

SysError read_manifest(Disk& disk, int& count, bool& malformed, bool* torn) {
  // The longest manifest, "-2147483648\r\n1000\r\n", is 19 bytes: the start
  // of any larger file is more than that and so fails to parse below.
  constexpr std::size_t kMoreThanAnyManifest = 64;
  std::string contents;
  malformed = false;
  if (const SysError error = disk.read_file_start(kManifestName, kMoreThanAnyManifest, contents);
      error != 0) {
    return error;
  }
  const std::optional<int> recorded = parse_manifest(contents);
  malformed = !recorded.has_value();
  if (torn != nullptr) {
    // Empty, or zeros where the data never came (as some filesystems leave it).
    *torn = contents.find_first_not_of('\0') == std::string::npos;
  }
  count = recorded.value_or(0);
  return 0;
}

ManifestAfterUndo manifest_after_undo(bool every_rename_succeeded, std::optional<int> recorded,
                                      int count, bool torn) {
  if (every_rename_succeeded && !recorded && torn) {
    return ManifestAfterUndo::kRemoved;
  }
  if (!every_rename_succeeded || !recorded) {
    return ManifestAfterUndo::kUntouched;
  }
  return count < *recorded ? ManifestAfterUndo::kKeptForLaterPairs : ManifestAfterUndo::kRemoved;
}

bool is_manifest_temporary(std::string_view name) {
  const std::string prefix = std::string(kManifestName) + ".tmp.";
  if (!name.starts_with(prefix)) {
    return false;
  }
  name.remove_prefix(prefix.size());
  const auto digits = [](std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::size_t dot = name.find('.');
  return dot != std::string_view::npos && digits(name.substr(0, dot)) &&
         digits(name.substr(dot + 1));
}

}  // namespace pairconv
