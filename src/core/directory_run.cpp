#include "directory_run.h"

#include "count_sources.h"
#include "directory_claim.h"
#include "listing.h"
#include "manifest_after_pass.h"
#include "pairs_present.h"
#include "rename_pass.h"
#include "resume.h"
#include "run.h"

namespace pairconv {

namespace {

// The count the user asked for; nothing (after saying why) when there is none.
std::optional<int> resolve_count(const Options& options, Direction direction,
                                 const DirectoryWork& work, const std::optional<int>& recorded) {
  switch (options.count_source) {
    case CountSource::kArgument:
      return options.count;
    case CountSource::kAuto:
      return count_from_directory(work.disk, direction, options.resume, work.console);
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

DirectoryOutcome refused(const Console& console) {
  return {.status = kExitUsage, .trouble = console.first_error()};
}

// Why a finished directory did not come out clean, in one line.
std::string trouble_after_pass(const PassSummary& summary, bool manifest_done, bool output_done,
                               const Console& console) {
  std::string trouble;
  if (summary.failed != 0) {
    trouble = with_thousands(summary.failed) + " of " + with_thousands(summary.tried()) +
              " renames failed";
  }
  if (!manifest_done) {
    trouble += trouble.empty() ? console.first_error() : "; the manifest was not settled";
  }
  if (!output_done && trouble.empty()) {
    trouble = "output was lost";
  }
  return trouble;
}

}  // namespace

DirectoryOutcome work_in_directory(const Options& options, const DirectoryWork& work) {
  Disk& disk = work.disk;
  Console& console = work.console;
  if (work.directory) {
    if (const SysError error = work.entered ? 0 : disk.enter_directory(*work.directory);
        error != 0) {
      console.error("cannot change to directory " + quoted(*work.directory),
                    disk.describe_error(error));
      return refused(console);
    }
    console.set_directory(*work.directory, work.conventions.path_separator);
  }
  const ClaimVerdict claim =
      judge_claim(disk.claim_directory(), work.directory.value_or("."), options.verbose, disk);
  if (!claim.message.empty()) {
    console.error(claim.message);
  }
  if (!claim.go_on) {
    return refused(console);
  }
  const Direction direction = options.undo ? Direction::kUndo : Direction::kConvert;
  // An undo reads the manifest for its count; given a count, it reads it only
  // to decide whether the manifest goes at the end, and one that cannot be
  // read simply stays.
  std::optional<int> recorded;
  if (options.undo) {
    std::string problem;
    recorded = recorded_count(disk, console, problem);
    if (!recorded && options.count_source == CountSource::kDefault) {
      console.error(problem);
      return refused(console);
    }
  }
  const std::optional<int> count = resolve_count(options, direction, work, recorded);
  if (!count) {
    return refused(console);
  }
  DirectoryOutcome outcome{.count = *count, .recorded = recorded};
  // From here on a request to stop waits for the rename in progress.
  work.stop_requests.stop_after_current_rename();
  outcome.started = true;
  if (work.progress != nullptr) {
    work.progress->renames_planned(2 * std::int64_t{*count});
  }
  const Listing listing(console, options.dry_run, options.verbose);
  PairsPresent present(disk);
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
        return result;
      },
      [&](const char* from, const char* to, const RenameResult& result) {
        listing.rename(from, to, result,
                       result.error != 0 ? disk.describe_error(result.error) : "");
        if (work.progress != nullptr) {
          work.progress->rename_tried();
        }
      },
      [&] { return work.stop_requests.requested_signal() != 0; }, &absent);

  if (summary.stopped) {
    outcome.status = 128 + work.stop_requests.requested_signal();
    outcome.stopped = StoppedRun{work.directory, options.undo,    options.dry_run,        *count,
                                 recorded,       summary.tried(), summary.last_pair_moved};
    return outcome;
  }
  const bool manifest_done = options.undo
                                 ? settle_manifest_after_undo(disk, console, listing, *count,
                                                              recorded, summary.failed == 0)
                                 : write_manifest_after_conversion(disk, console, listing, *count,
                                                                   work.conventions.text_line_end);
  const bool output_done = console.finish_output() || work.output_shared;
  outcome.trouble = trouble_after_pass(summary, manifest_done, output_done, console);
  outcome.status = outcome.trouble.empty() ? kExitSuccess : kExitFailure;
  return outcome;
}

}  // namespace pairconv
