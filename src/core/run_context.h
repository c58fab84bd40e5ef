// What a run works with besides its options: the disk, the requests to
// stop, the system's conventions, the files of names, the standard streams
// and what their terminal is.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>

#include "conventions.h"
#include "disk.h"
#include "name_files.h"
#include "progress.h"
#include "stop_requests.h"
#include "text_writer.h"

namespace pairconv {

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
  // Where --files0-from is read and where a new roll-back list may go;
  // none refuses them.
  NameFiles* name_files = nullptr;
  // A disk that writes, for the lists a run writes (a dry run's too); none
  // means `new_disk`.
  std::function<std::unique_ptr<Disk>()> new_list_disk = nullptr;
  const Conventions& conventions;
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
  TextWriter write_text = write_bytes;
  bool in_is_terminal = false;
  // How many more files the process may open, asked only by a run that
  // would start several jobs, which starts no more than that leaves each
  // enough for; none means no limit worth counting.
  std::size_t (*descriptors_free)() = nullptr;
  // The processors the process may run on, which the default jobs follow;
  // 0 when not known (then the machine's).
  unsigned processors = 0;
  bool err_is_terminal = false;  // where the progress line is drawn
  // What that terminal is now: asked at each redraw, since a window is
  // resized and a job sent to the background while a run goes on.
  TerminalQueries err_terminal = {};
  Clock clock = steady_seconds;
};

}  // namespace pairconv
