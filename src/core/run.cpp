#include "run.h"

#include "archive_run.h"
#include "count_sources.h"
#include "directory_run.h"
#include "progress.h"

namespace pairconv {

int run(const Options& options, const RunContext& context) {
  Console console(context.out, context.err, context.write_text);
  if (options.show_help || options.show_version) {
    console.text(options.show_help ? usage_text() : version_text());
    return console.finish_output() ? kExitSuccess : kExitFailure;
  }
  // Until the first rename a request to stop ends the run at once.
  context.stop_requests.stop_at_once();
  ProgressLine progress_line(context.err, context.write_text,
                             options.show_progress && context.err_is_terminal, context.err_columns);
  console.set_progress_line(&progress_line);
  if (!options.directories.empty()) {
    return run_archive(options, context, console, progress_line);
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
  if (outcome.stopped) {
    console.error(interruption_message(*outcome.stopped, context.conventions.shells));
    console.finish_output();
  }
  return outcome.status;
}

}  // namespace pairconv
