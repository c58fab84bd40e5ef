#include "run.h"

#include "archive_run.h"
#include "progress.h"

namespace pairconv {

int run(const Options& options, const RunContext& context) {
  Console console(context.out, context.err, context.write_text);
  if (options.show_help || options.show_version) {
    console.text(options.show_help ? usage_text(context.conventions) : version_text());
    return console.finish_output() ? kExitSuccess : kExitFailure;
  }
  // Until the first rename a request to stop ends the run at once.
  context.stop_requests.stop_at_once();
  ProgressLine progress_line(context.err, context.write_text,
                             options.show_progress && context.err_is_terminal,
                             context.err_terminal);
  console.set_progress_line(&progress_line);
  // One directory (the current one, or the one -C names) is an archive of
  // one: the same path syncs, decides the status and tells an interruption.
  return run_archive(options, context, console, progress_line);
}

}  // namespace pairconv
