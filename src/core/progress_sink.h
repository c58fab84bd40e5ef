// What a run tells while it works, for whoever shows how far it is.
#pragma once

#include <cstdint>

namespace pairconv {

// What a run tells while it works: each rename tried, and each count found.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void renames_planned(std::int64_t renames) = 0;
  virtual void rename_tried() = 0;
};

}  // namespace pairconv
