// The files a run over many directories reads their names from, apart from
// the directories themselves (--files0-from), and where it may put the list
// that rolls an interrupted run back. Each is a list of names, each ended
// by a NUL, as find -print0 writes them. The lists a run writes go through
// the disk, as its manifests do, and are synced with them.
#pragma once

#include <string>
#include <vector>

#include "disk.h"

namespace pairconv {

class NameFiles {
 public:
  NameFiles() = default;
  NameFiles(const NameFiles&) = delete;
  NameFiles& operator=(const NameFiles&) = delete;
  virtual ~NameFiles() = default;

  // All of the file `path` (a pipe or a FIFO too, read to its end).
  virtual SysError read_all(const std::string& path, std::string& contents) = 0;
  // Where a new list goes, in the order to try: the working directory
  // first (as ""), where the names in it are relative to and which outlives
  // a restart (a power cut), then the temporary directories, each ending in
  // its separator, for when it cannot be written.
  [[nodiscard]] virtual std::vector<std::string> new_list_directories() const = 0;
  [[nodiscard]] virtual std::string describe_error(SysError error) const = 0;
};

}  // namespace pairconv
