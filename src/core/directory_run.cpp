#include "directory_run.h"

#include <string>
#include <utility>
#include <vector>

#include "check.h"
#include "count_sources.h"
#include "directory_claim.h"
#include "exit_status.h"
#include "listing.h"
#include "manifest.h"
#include "manifest_after_pass.h"
#include "naming.h"
#include "pairs_present.h"
#include "rename_pass.h"
#include "resume.h"

namespace pairconv {

namespace {

// The count the user asked for; nothing (after saying why, with the reason
// for the account in `reason`) when there is none.
std::optional<int> resolve_count(const Options& options, Direction direction,
                                 const DirectoryWork& work, const std::optional<int>& recorded,
                                 std::string& reason) {
  reason = "no valid count";
  switch (options.count_source) {
    case CountSource::kArgument:
      return options.count;
    case CountSource::kAuto:
      return count_from_directory(work.disk, direction, options.resume, work.console, reason,
                                  options.from, work.conventions.shells);
    case CountSource::kDefault:
      break;
  }
  if (direction == Direction::kUndo) {
    return recorded;
  }
  if (work.count_read_once) {
    return work.count_read_once;
  }
  return count_from_standard_input(work.in, work.console, work.in_is_terminal);
}

DirectoryOutcome refused(const Console& console, std::string reason) {
  return {.status = kExitUsage, .trouble = console.first_error(), .reason = std::move(reason)};
}

// Removes the temporary manifest files a run killed while writing one left
// behind: under this directory's lock no other run can be writing them.
void remove_left_temporaries(Disk& disk, Console& console, const Listing& listing) {
  std::vector<std::string> left;
  if (disk.list_directory([&](std::string_view name) {
        if (is_manifest_temporary(name)) {
          left.emplace_back(name);
        }
      }) != 0) {
    return;  // the pass meets the directory again and says what is wrong
  }
  for (const std::string& name : left) {
    if (const SysError error = disk.remove_file(name.c_str()); error != 0) {
      console.error("cannot remove the temporary file " + console.quoted(name),
                    disk.describe_error(error));
    } else {
      listing.deed(Deed::kRemoved, console.quoted(name) + " (left by an interrupted run)");
    }
  }
}

// Why a finished directory did not come out clean, in one line.
std::string trouble_after_pass(const PassSummary& summary, bool manifest_done,
                               const Console& console) {
  std::string trouble;
  if (summary.failed != 0) {
    trouble = with_thousands(summary.failed) + " of " + with_thousands(summary.tried()) +
              " renames failed";
  }
  if (!manifest_done) {
    trouble += trouble.empty() ? console.first_error() : "; the manifest was not settled";
  }
  return trouble;
}

// Whether no file of the directory has a converted name: an undo resumed
// there without a manifest has nothing left to do.
bool holds_nothing_converted(Disk& disk) {
  bool converted = false;
  const SysError error = disk.list_directory([&](std::string_view name) {
    const std::optional<NumberedFile> numbered = parse_numbered(name);
    converted = converted || (numbered && (numbered->file == PairFile::kConvertedInput ||
                                           numbered->file == PairFile::kConvertedAnswer));
  });
  return error == 0 && !converted;
}

}  // namespace

DirectoryOutcome cannot_enter(const std::string& directory, SysError error, const Disk& disk,
                              Console& console) {
  console.error("cannot change to directory " + quoted(directory), disk.describe_error(error));
  return refused(console, "cannot change to the directory: " + disk.describe_error(error));
}

DirectoryOutcome work_in_directory(const Options& options, const DirectoryWork& work) {
  Disk& disk = work.disk;
  Console& console = work.console;
  if (work.directory) {
    console.set_directory(*work.directory, work.conventions.path_separator);
  }
  if (options.check) {
    return check_directory(options, work);  // before the claim: it changes nothing
  }
  const ClaimVerdict claim =
      judge_claim(disk.claim_directory(), work.directory.value_or("."), options.verbose, disk);
  if (!claim.message.empty()) {
    console.error(claim.message);
  }
  if (!claim.go_on) {
    return refused(console, claim.reason);
  }
  const Direction direction = options.undo ? Direction::kUndo : Direction::kConvert;
  // An undo reads the manifest for its count; given a count, it reads it only
  // to decide whether the manifest goes at the end, and one that cannot be
  // read simply stays.
  std::optional<int> recorded;
  bool manifest_torn = false;
  if (options.undo) {
    std::string problem;
    recorded = recorded_count(disk, console, problem, &manifest_torn);
    if (!recorded && options.count_source == CountSource::kDefault && options.resume &&
        holds_nothing_converted(disk)) {
      // Finished already: the same command run again with --resume goes
      // over it silently, and takes away a manifest a crash left empty.
      if (!manifest_torn) {
        return {};
      }
      if (!work.stop_requests.stop_after_current_rename()) {
        return refused(console, "interrupted before any rename");
      }
      const Listing listing(console, options.dry_run, options.verbose);
      const bool removed =
          settle_manifest_after_undo(disk, console, listing, 0, std::nullopt, true, manifest_torn);
      return {.status = removed ? kExitSuccess : kExitFailure,
              .started = true,
              .trouble = removed ? "" : console.first_error(),
              .reason = removed ? "" : "the manifest could not be removed"};
    }
    if (!recorded && options.count_source == CountSource::kDefault) {
      console.error(problem);
      return refused(console, "no count: no readable .info to read it from");
    }
  }
  std::string no_count_reason;
  const std::optional<int> count =
      resolve_count(options, direction, work, recorded, no_count_reason);
  if (!count) {
    return refused(console, no_count_reason);
  }
  // A count given for a set the naming does not fit would fail every
  // rename and still write .info over it; one short of the converted pairs
  // would write a .info that leaves some out (--resume finishes the count
  // it is given: a roll-back gives a set back the .info it had that way).
  if (!options.undo && options.count_source != CountSource::kAuto &&
      ((*count > 0 && !source_naming_fits(disk, console, options.from, work.conventions.shells,
                                          no_count_reason)) ||
       (!options.resume &&
        !count_covers_converted_pairs(disk, console, options.from, *count, no_count_reason)))) {
    return refused(console, no_count_reason);
  }
  const Listing listing(console, options.dry_run, options.verbose);
  // From here on a request to stop waits for the rename in progress; one
  // that came first ends the process, as nothing was changed.
  if (!work.stop_requests.stop_after_current_rename()) {
    return refused(console, "interrupted before any rename");
  }
  if (options.resume) {
    remove_left_temporaries(disk, console, listing);
  }
  if (!options.undo) {
    // Several jobs share the process's descriptors: the manifest's are
    // secured before the first rename, or a directory could be converted
    // and left without its .info.
    if (const SysError error = disk.prepare_replacement(kManifestName); error != 0) {
      console.error("cannot prepare to write " + console.quoted(kManifestName),
                    disk.describe_error(error) + "; nothing was renamed");
      return refused(console, "cannot prepare to write .info: " + disk.describe_error(error));
    }
  }
  DirectoryOutcome outcome{.count = *count, .recorded = recorded};
  outcome.started = true;
  if (work.progress != nullptr) {
    work.progress->renames_planned(2 * std::int64_t{*count});
  }
  PairsPresent present(disk, options.from);
  std::int64_t missing = 0;  // renames that failed for want of the file
  const AbsentPairs absent{
      .next_present = [&](std::int64_t pair) { return present.first_from(pair); },
      .skipped = [&](std::int64_t first, std::int64_t last) { listing.absent_pairs(first, last); }};
  const PassSummary summary = run_rename_pass(
      direction, 1, *count,
      [&](const char* from, const char* to) {
        RenameResult result = options.resume
                                  ? resume_rename(from, to, disk)
                                  : RenameResult{.error = disk.rename_no_replace(from, to)};
        result.not_found = result.error != 0 && disk.is_not_found(result.error);
        missing += result.not_found ? 1 : 0;
        return result;
      },
      [&](const char* from, const char* to, const RenameResult& result) {
        listing.rename(from, to, result,
                       result.error != 0 ? disk.describe_error(result.error) : "");
        if (work.progress != nullptr) {
          work.progress->rename_tried();
        }
      },
      [&] { return work.stop_requests.requested_signal() != 0; }, &absent, options.from);

  outcome.changed = summary.moved > 0;
  outcome.last_pair_moved = summary.last_pair_moved;
  if (summary.stopped) {
    outcome.status = 128 + work.stop_requests.requested_signal();
    outcome.stopped = StoppedRun{.directory = work.directory,
                                 .undo = options.undo,
                                 .dry_run = options.dry_run,
                                 .count = *count,
                                 .recorded = recorded,
                                 .renames_tried = summary.tried(),
                                 .last_pair_moved = summary.last_pair_moved,
                                 .naming = options.from};
    return outcome;
  }
  const bool manifest_done =
      options.undo ? settle_manifest_after_undo(disk, console, listing, *count, recorded,
                                                summary.failed == 0, manifest_torn)
                   : write_manifest_after_conversion(disk, console, listing, *count,
                                                     work.conventions.text_line_end);
  if (options.undo && recorded && manifest_done &&
      manifest_after_undo(summary.failed == 0, recorded, *count, manifest_torn) ==
          ManifestAfterUndo::kRemoved) {
    outcome.changed = true;
  }
  // The manifest stays while a file it records is not back; when the only
  // failures were converted files that are not there (a pair that was never
  // whole: 11.in missing beside 11.ans), no file is left for it to record,
  // and no later run would take it away: say so, and how.
  if (options.undo && recorded && summary.failed != 0 && summary.failed == missing &&
      *count >= *recorded) {
    console.error(console.quoted(kManifestName) +
                  " is kept, though no converted file is left for it to record; remove it by "
                  "hand once the missing files are not to come back");
  }
  outcome.trouble = trouble_after_pass(summary, manifest_done, console);
  outcome.reason = summary.failed != 0 ? "some renames failed"
                   : !manifest_done    ? (options.undo ? "the manifest could not be removed"
                                                       : "the manifest could not be written")
                                       : "";
  outcome.status = outcome.trouble.empty() ? kExitSuccess : kExitFailure;
  return outcome;
}

}  // namespace pairconv
