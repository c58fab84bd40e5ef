#include "check.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "exit_status.h"
#include "manifest.h"
#include "naming.h"

namespace pairconv {

namespace {

// The earliest file in pass order of those offered, and how many were.
struct FirstOf {
  NumberedFile first;
  std::int64_t offered = 0;

  void offer(const NumberedFile& numbered) {
    if (offered++ == 0 || numbered.pass_position() < first.pass_position()) {
      first = numbered;
    }
  }
};

DirectoryOutcome incomplete(const Console& console, std::string reason) {
  return {.status = kExitFailure, .trouble = console.first_error(), .reason = std::move(reason)};
}

std::string files(std::int64_t count) {
  return with_thousands(count) + (count == 1 ? " file" : " files");
}

}  // namespace

DirectoryOutcome check_directory(const Options& options, const DirectoryWork& work) {
  Disk& disk = work.disk;
  Console& console = work.console;
  const std::string manifest = console.quoted(kManifestName);
  int recorded = 0;
  bool malformed = false;
  bool torn = false;
  if (const SysError error = read_manifest(disk, recorded, malformed, &torn); error != 0) {
    if (disk.is_not_found(error)) {
      console.error(manifest + " is missing, so " + console.quoted(".") +
                    " is not a converted set");
      return incomplete(console, "no .info");
    }
    if (error == kNotRegularFile) {
      console.error(manifest + " is not a regular file, so it cannot be a manifest");
      return incomplete(console, ".info is not a manifest");
    }
    console.error("cannot read " + manifest, disk.describe_error(error));
    return incomplete(console, "cannot read .info: " + disk.describe_error(error));
  }
  if (torn) {
    console.error(manifest +
                  " holds nothing (empty or zeros), as a crash leaves a manifest that never "
                  "reached the disk");
    return incomplete(console, ".info is torn (empty)");
  }
  if (malformed) {
    console.error(manifest + " is not a manifest (expected the count and 1000 on two lines)");
    return incomplete(console, ".info is not a manifest");
  }
  const std::int64_t count = std::max(recorded, 0);

  // The converted files of pairs 1..count present, as flags as far as a
  // complete set could reach with the entries there are: a pair missing
  // lies within them whenever any is.
  std::int64_t entries = 0;
  if (const SysError error = disk.list_directory([&](std::string_view) { ++entries; });
      error != 0) {
    console.error("cannot read directory " + console.quoted("."), disk.describe_error(error));
    return incomplete(console, "cannot read the directory: " + disk.describe_error(error));
  }
  const std::int64_t flagged = std::min(count, entries / 2 + 1);
  std::vector<std::uint8_t> present(static_cast<std::size_t>(flagged + 1), 0);
  std::int64_t present_within = 0;  // converted files of pairs 1..count
  FirstOf left;                     // files under data names
  FirstOf beyond;                   // converted files past the count
  const SourceNaming& naming = options.from;
  const SysError error = disk.list_directory([&](std::string_view name) {
    std::optional<NumberedFile> numbered = parse_numbered(name, naming);
    if (!numbered) {
      // Another spelling counts where it reaches its exact name's file.
      numbered = parse_numbered(name, naming, true);
      FileIdentity listed;
      FileIdentity exact;
      if (!numbered || disk.identify(std::string(name).c_str(), listed) != 0 ||
          disk.identify(numbered->name(naming).c_str(), exact) != 0 || !(listed == exact)) {
        return;
      }
    }
    if (numbered->file == PairFile::kDataInput || numbered->file == PairFile::kDataAnswer) {
      left.offer(*numbered);
    } else if (numbered->pair > count) {
      beyond.offer(*numbered);
    } else {
      ++present_within;
      if (numbered->pair <= flagged) {
        present[static_cast<std::size_t>(numbered->pair)] |=
            numbered->file == PairFile::kConvertedInput ? 1 : 2;
      }
    }
  });
  if (error != 0) {
    console.error("cannot read directory " + console.quoted("."), disk.describe_error(error));
    return incomplete(console, "cannot read the directory: " + disk.describe_error(error));
  }

  std::string reason;
  const auto note = [&](std::string_view why) {
    if (reason.empty()) {
      reason = why;
    }
  };
  const std::int64_t missing = 2 * count - present_within;
  if (missing > 0) {
    for (std::int64_t pair = 1; pair <= flagged; ++pair) {
      if (present[static_cast<std::size_t>(pair)] != 3) {
        const PairNames names(pair, naming);
        const PairFile file = (present[static_cast<std::size_t>(pair)] & 1) == 0
                                  ? PairFile::kConvertedInput
                                  : PairFile::kConvertedAnswer;
        console.error(console.quoted(names.name(file)) + " is missing: " + files(missing) +
                      " of the " + with_thousands(count) + " pairs " + manifest +
                      " records are not here");
        break;
      }
    }
    note("converted files missing");
  }
  if (left.offered > 0) {
    console.error(console.quoted(left.first.name(naming)) + " is not converted (" +
                  files(left.offered) + " under a data name left)");
    note("files under a data name left");
  }
  if (beyond.offered > 0) {
    console.error(console.quoted(beyond.first.name(naming)) + " lies beyond the " +
                  with_thousands(count) + " pairs " + manifest + " records (" +
                  files(beyond.offered) + " past them)");
    note("converted files beyond the count in .info");
  }
  if (!reason.empty()) {
    return incomplete(console, reason);
  }
  if (options.verbose) {
    console.line(console.quoted(".") + ": a complete converted set of " + with_thousands(count) +
                 (count == 1 ? " pair" : " pairs"));
  }
  return {};
}

}  // namespace pairconv
