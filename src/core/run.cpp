#include "run.h"

#include <optional>
#include <string>

#include "count_sources.h"
#include "directory_claim.h"
#include "listing.h"
#include "manifest_after_pass.h"
#include "pairs_present.h"
#include "recovery.h"
#include "rename_pass.h"
#include "resume.h"

namespace pairconv {

namespace {

// The count the user asked for; nothing (after saying why) when there is none.
std::optional<int> resolve_count(const Options& options, Direction direction,
                                 const RunContext& context, Console& console,
                                 const std::optional<int>& recorded) {
  switch (options.count_source) {
    case CountSource::kArgument:
      return options.count;
    case CountSource::kAuto:
      return count_from_directory(context.disk, direction, options.resume, console);
    case CountSource::kDefault:
      break;
  }
  return direction == Direction::kUndo
             ? recorded
             : count_from_standard_input(context.in, console, context.in_is_terminal);
}

}  // namespace

int run(const Options& options, const RunContext& context) {
  Disk& disk = context.disk;
  Console console(context.out, context.err, context.write_text);
  if (options.show_help || options.show_version) {
    console.text(options.show_help ? usage_text() : version_text());
    return console.finish_output() ? kExitSuccess : kExitFailure;
  }
  // Until the first rename a request to stop ends the run at once.
  context.stop_requests.stop_at_once();
  if (options.directory) {
    if (const SysError error = disk.enter_directory(*options.directory); error != 0) {
      console.error("cannot change to directory " + quoted(*options.directory),
                    disk.describe_error(error));
      return kExitUsage;
    }
    console.set_directory(*options.directory, context.conventions.path_separator);
  }
  const ClaimVerdict claim =
      judge_claim(disk.claim_directory(), options.directory.value_or("."), options.verbose, disk);
  if (!claim.message.empty()) {
    console.error(claim.message);
  }
  if (!claim.go_on) {
    return kExitUsage;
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
      return kExitUsage;
    }
  }
  const std::optional<int> count = resolve_count(options, direction, context, console, recorded);
  if (!count) {
    return kExitUsage;
  }

  // From here on a request to stop waits for the rename in progress.
  context.stop_requests.stop_after_current_rename();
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
      },
      [&] { return context.stop_requests.requested_signal() != 0; }, &absent);

  if (summary.stopped) {
    console.error(interruption_message({options.directory, options.undo, options.dry_run, *count,
                                        recorded, summary.tried(), summary.last_pair_moved},
                                       context.conventions.shells));
    console.finish_output();
    return 128 + context.stop_requests.requested_signal();
  }
  int status = summary.failed == 0 ? kExitSuccess : kExitFailure;
  const bool manifest_done =
      options.undo ? settle_manifest_after_undo(disk, console, listing, *count, recorded,
                                                summary.failed == 0)
                   : write_manifest_after_conversion(disk, console, listing, *count,
                                                     context.conventions.text_line_end);
  if (!manifest_done || !console.finish_output()) {
    status = kExitFailure;
  }
  return status;
}

}  // namespace pairconv
