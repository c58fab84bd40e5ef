// The work of one directory, from entering it to its manifest: what a run
// without directory operands does, and what a run with them does in each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console.h"
#include "conventions.h"
#include "disk.h"
#include "options.h"
#include "progress_sink.h"
#include "recovery.h"
#include "stop_requests.h"

namespace pairconv {

// What one directory's work is given besides the options.
struct DirectoryWork {
  Disk& disk;
  Console& console;
  StopRequests& stop_requests;
  const Conventions& conventions;
  // The directory as the user named it (-C, or an operand); none for the
  // current one.
  std::optional<std::string> directory = {};
  // The count read once for several directories; without it one is read
  // from standard input as the run needs it.
  std::optional<int> count_read_once = {};
  std::FILE* in = nullptr;
  bool in_is_terminal = false;
  ProgressSink* progress = nullptr;
};

// What came of one directory.
struct DirectoryOutcome {
  int status = 0;        // the exit status a run of this directory alone ends with
  bool started = false;  // its pass began: something may have changed
  // This run moved a file in it or took away its manifest: rolling the run
  // back has something to undo here.
  bool changed = false;
  int count = 0;                     // the count it worked with, once known
  std::int64_t last_pair_moved = 0;  // the highest pair this run moved a file of
  std::optional<int> recorded = {};  // what .info recorded when an undo started
  // Why it did not come out clean, in one line; empty when it did.
  std::string trouble = {};
  // The same, in words that name no file and hold no number of its own, so
  // that directories of one reason are told together.
  std::string reason = {};
  std::optional<StoppedRun> stopped = {};  // a request to stop ended its pass
};

// Works in the directory `work.disk` has entered (the one the user named
// as `work.directory`, or the current one).
DirectoryOutcome work_in_directory(const Options& options, const DirectoryWork& work);

// Says why `directory` could not be entered (`error`, from `disk`); the
// outcome of a directory refused so.
DirectoryOutcome cannot_enter(const std::string& directory, SysError error, const Disk& disk,
                              Console& console);

}  // namespace pairconv
