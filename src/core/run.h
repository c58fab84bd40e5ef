// One run of pairconv, from the parsed command line to the exit status, on
// whatever it is given: the disk, the requests to stop, the system's
// conventions and the standard streams.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>

#include "console.h"
#include "conventions.h"
#include "disk.h"
#include "options.h"
#include "progress.h"
#include "stop_requests.h"

namespace pairconv {

// What the exit status tells.
enum ExitStatus {
  kExitSuccess = 0,  // every rename succeeded and the manifest was written
  kExitFailure = 1,  // some rename failed, or the manifest could not be written
  kExitUsage = 2,    // bad usage or no valid count: nothing was changed
};

// What a run works with besides its options. `disk` is the real disk, or
// for a dry run one that changes nothing. Messages go to `err`, listings to
// `out`, both through `write_text`; the count is read from `in` when needed,
// and `in_is_terminal` says that someone is to type it.
struct RunContext {
  Disk& disk;
  // A new disk like `disk`, for each directory of a run with directory
  // operands (several at a time, each with its own).
  std::function<std::unique_ptr<Disk>()> new_disk = nullptr;
  StopRequests& stop_requests;
  const Conventions& conventions;
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
  TextWriter write_text = write_bytes;
  bool in_is_terminal = false;
  bool err_is_terminal = false;  // where the progress line is drawn
  int err_columns = 0;           // that terminal's width; 0 when unknown
  Clock clock = steady_seconds;
};

// Runs pairconv; a run stopped by a request returns 128 + its signal.
int run(const Options& options, const RunContext& context);

}  // namespace pairconv
