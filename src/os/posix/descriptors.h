// The jobs of a run share the process's file descriptors. Every descriptor a
// job's disk opens is opened under one lock, so that the one set aside for
// a directory's manifest before its first rename is handed over to the
// manifest's file, never taken by another job in between.
#pragma once

#include <mutex>

namespace pairconv {

[[nodiscard]] inline std::unique_lock<std::mutex> hold_descriptors() {
  static std::mutex descriptors;
  return std::unique_lock<std::mutex>(descriptors);
}

// What `open` returns, called while holding the lock.
template <typename Open>
auto opened_holding_descriptors(Open open) {
  const auto hold = hold_descriptors();
  return open();
}

}  // namespace pairconv
