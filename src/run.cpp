#include "run.h"

#include <optional>
#include <string>

#include "console.h"
#include "console_output.h"
#include "count_sources.h"
#include "dry_run_disk.h"
#include "interruption.h"
#include "manifest_steps.h"
#include "real_disk.h"
#include "recovery.h"
#include "rename_pass.h"
#include "resume.h"

namespace pairconv {

namespace {

// Claims the working directory for this run; false (after saying why) when
// another run holds it.
bool claim_directory(const Options& options, Disk& disk, Console& console) {
  const DirectoryClaim claim = disk.claim_directory();
  // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + string.
  std::string directory(1, '\'');
  directory += options.directory.value_or(".");
  directory += '\'';
  switch (claim.outcome) {
    case DirectoryClaim::Outcome::kHeld:
      return true;
    case DirectoryClaim::Outcome::kHeldElsewhere:
      console.error("another pairconv is working in " + directory +
                    (claim.holder != 0 ? " (process " + std::to_string(claim.holder) + ")" : "") +
                    "; nothing was changed");
      return false;
    case DirectoryClaim::Outcome::kUnsupported:
      // A filesystem that cannot lock is said under -v; a directory this
      // user may not read (mode 0311) always, as the user can change it.
      if (options.verbose || is_permission_denied(claim.error)) {
        console.error("cannot lock " + directory + " against other runs (" +
                      describe_error(claim.error) + "); going on without the lock");
      }
      return true;
  }
  return true;
}

// The count the user asked for; nothing (after saying why) when there is none.
std::optional<int> resolve_count(const Options& options, Direction direction, Disk& disk,
                                 std::FILE* in, Console& console,
                                 const std::optional<int>& recorded) {
  switch (options.count_source) {
    case CountSource::kArgument:
      return options.count;
    case CountSource::kAuto:
      return count_from_directory(disk, direction, options.resume, console);
    case CountSource::kDefault:
      break;
  }
  return direction == Direction::kUndo ? recorded : count_from_standard_input(in, console);
}

}  // namespace

int run(const Options& options, Disk& disk, std::FILE* in, std::FILE* out, std::FILE* err) {
  Console console(out, err);
  if (options.show_help || options.show_version) {
    console.text(options.show_help ? usage_text() : version_text());
    return console.finish_output() ? kExitSuccess : kExitFailure;
  }
  // Until the first rename a request to stop ends the run at once.
  catch_stop_requests();
  if (options.directory) {
    if (const SysError error = disk.enter_directory(*options.directory); error != 0) {
      console.error("cannot change to directory '" + *options.directory + "'", error);
      return kExitUsage;
    }
    console.set_directory(*options.directory);
  }
  if (!claim_directory(options, disk, console)) {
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
  const std::optional<int> count = resolve_count(options, direction, disk, in, console, recorded);
  if (!count) {
    return kExitUsage;
  }

  // From here on a request to stop waits for the rename in progress.
  defer_stop_requests();
  const Telling telling{.dry_run = options.dry_run, .verbose = options.verbose};
  const PassSummary summary = run_rename_pass(
      direction, 1, *count,
      [&](const char* from, const char* to) {
        return options.resume ? resume_rename(from, to, disk)
                              : RenameResult{.error = disk.rename_no_replace(from, to)};
      },
      [&](const char* from, const char* to, const RenameResult& result) {
        if (result.error != 0) {
          console.error("cannot rename " + console.quoted(from) + " to " + console.quoted(to),
                        result.error);
        } else if (telling.shown()) {
          console.line(console.quoted(from) + " -> " + console.quoted(to) +
                       (result.already_in_place ? " (already in place)" : ""));
        }
      },
      [] { return stop_request_signal() != 0; });

  if (summary.stopped) {
    console.error(interruption_message({options.directory, options.undo, options.dry_run, *count,
                                        recorded, summary.tried(), summary.last_pair_moved},
                                       native_shell_family()));
    console.finish_output();
    return 128 + stop_request_signal();
  }
  int status = summary.failed == 0 ? kExitSuccess : kExitFailure;
  const bool manifest_done = options.undo
                                 ? settle_manifest_after_undo(disk, console, telling, *count,
                                                              recorded, summary.failed == 0)
                                 : write_manifest_after_conversion(disk, console, telling, *count);
  if (!manifest_done || !console.finish_output()) {
    status = kExitFailure;
  }
  return status;
}

int run_command_line(const std::vector<std::string>& arguments, std::FILE* in, std::FILE* out,
                     std::FILE* err) {
  const ParsedArguments parsed = parse_arguments(arguments);
  if (!parsed.error.empty()) {
    std::string message = std::string(kProgram) + ": " + parsed.error + "\n";
    if (parsed.suggest_help) {
      message += "Try '" + std::string(kProgram) + " --help' for more information.\n";
    }
    (void)write_text(err, message);
    return kExitUsage;
  }
  // The one place where a dry run differs: its disk changes nothing.
  if (parsed.options.dry_run) {
    DryRunDisk disk;
    return run(parsed.options, disk, in, out, err);
  }
  RealDisk disk;
  return run(parsed.options, disk, in, out, err);
}

}  // namespace pairconv
