/*
 * Turns parsed options into an exit status. Help and version are answered first, without touching
 * the disk; other runs share one console and one progress line, whether they go over several
 * directories or one. With a single directory the order matters: enter it, work, finish the
 * progress, make the changes durable, and only then report.
 */
#include "run.h"

#include "archive_run.h"
#include "directory_run.h"
#include "durability.h"
#include "progress.h"

namespace pairconv {

namespace {

// A run in one directory: the current one, or the one -C names.
int run_in_one_directory(const Options& options, const RunContext& context, Console& console,
                         ProgressLine& progress_line) {
  // The disk's other calls work in the directory entered here, so this precedes them all; a
  // failure returns before any work starts.
  if (options.directory) {
    if (const SysError error = context.disk.enter_directory(*options.directory); error != 0) {
      return cannot_enter(*options.directory, error, context.disk, console).status;
    }
  }
  Progress progress(progress_line, 1, context.clock);
  const DirectoryOutcome outcome =
      work_in_directory(options, {.disk = context.disk,
                                  .console = console,
                                  .stop_requests = context.stop_requests,
                                  .conventions = context.conventions,
                                  .directory = options.directory,
                                  .in = context.in,
                                  .in_is_terminal = context.in_is_terminal,
                                  .progress = &progress});
  progress.finish();
  // Before anything is reported: what the run says it did is on the disk.
  const bool durable = !outcome.started || options.dry_run || make_durable(context.disk, console);
  // A stopped run keeps its own status, even if syncing or writing output failed, so the caller
  // still sees the stop.
  if (outcome.stopped) {
    console.error(interruption_message(*outcome.stopped, context.conventions.shells));
    console.finish_output();
    return outcome.status;
  }
  // Called on its own line so that a false `durable` cannot short-circuit it away. Below, only
  // success is downgraded: kExitSuccess with `durable` false gives kExitFailure, while any other
  // status passes through unchanged.
  const bool output_done = console.finish_output();
  return outcome.status == kExitSuccess && !(durable && output_done) ? kExitFailure
                                                                     : outcome.status;
}

}  // namespace

int run(const Options& options, const RunContext& context) {
  Console console(context.out, context.err, context.write_text);
  // Help wins when both flags are set.
  if (options.show_help || options.show_version) {
    console.text(options.show_help ? usage_text() : version_text());
    return console.finish_output() ? kExitSuccess : kExitFailure;
  }
  // Until the first rename a request to stop ends the run at once.
  context.stop_requests.stop_at_once();
  ProgressLine progress_line(context.err, context.write_text,
                             options.show_progress && context.err_is_terminal,
                             context.err_terminal);
  console.set_progress_line(&progress_line);
  if (options.over_directories()) {
    return run_archive(options, context, console, progress_line);
  }
  return run_in_one_directory(options, context, console, progress_line);
}

}  // namespace pairconv
