// One run of pairconv, from the parsed command line to the exit status.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "disk.h"
#include "options.h"

namespace pairconv {

// What the exit status tells.
enum ExitStatus {
  kExitSuccess = 0,  // every rename succeeded and the manifest was written
  kExitFailure = 1,  // some rename failed, or the manifest could not be written
  kExitUsage = 2,    // bad usage or no valid count: nothing was changed
};

// Runs pairconv with the arguments that follow the program name. Messages go
// to `err`, listings to `out`; the count is read from `in` when needed.
int run_command_line(const std::vector<std::string>& arguments, std::FILE* in, std::FILE* out,
                     std::FILE* err);

// Runs pairconv with options already parsed, on `disk` (the real one, or
// for a dry run one that changes nothing).
int run(const Options& options, Disk& disk, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace pairconv
