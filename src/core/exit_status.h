// The exit statuses of pairconv, which scripts and the README rely on.
#pragma once

namespace pairconv {

// What the exit status tells.
enum ExitStatus {
  kExitSuccess = 0,  // every rename succeeded and the manifest was written
  kExitFailure = 1,  // some rename failed, or the manifest could not be written
  kExitUsage = 2,    // bad usage or no valid count: nothing was changed
};

}  // namespace pairconv
