// The exit status a run ends with, decided once for one directory and for
// many, from how its directories and its own last steps came out.
#pragma once

#include <cstddef>

namespace pairconv {

struct FinishedRun {
  // No directory was named: the run was in the one directory it works in,
  // whose own status stands (0, 1, or 2 for bad usage or no valid count).
  bool one_directory = false;
  int own_status = 0;
  std::size_t unclean = 0;   // directories named that did not come out clean
  bool any_started = false;  // a directory's pass began: something may have changed
  bool durable = true;       // the run's changes were made durable
  bool output_done = true;   // everything it wrote reached its output
  bool lists_written = true;
  int stop_signal = 0;  // the signal of the request that stopped it, or 0
  // --check: it changes nothing, and what it finds (a directory not
  // complete, or not there to read) is no bad usage.
  bool check = false;
};

// 128 + the signal when a request stopped the run; else 0 when all came
// out clean and what the run says is on the disk and its output; for
// directories named, 2 when none was changed (bad usage, no valid count,
// none could be entered) and 1 otherwise; for a check, 1 whenever a
// directory is not complete.
int finished_status(const FinishedRun& run);

}  // namespace pairconv
