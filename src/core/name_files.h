// The files a run over many directories reads their names from and writes
// them to, apart from the directories themselves: --files0-from,
// --failed-list, and the list that rolls an interrupted run back. Each is
// a list of names, each ended by a NUL, as find -print0 writes them.
#pragma once

#include <string>
#include <string_view>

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
  // Writes `contents` to `path`, replacing what it held.
  virtual SysError write(const std::string& path, std::string_view contents) = 0;
  // Writes `contents` to a new file named `stem`.N for the first N free,
  // never replacing a file: in the working directory, where the names in
  // it are relative to and which outlives a restart (a power cut), or,
  // where that cannot be written, in the temporary directory. `path` is
  // the file made.
  virtual SysError write_new(std::string_view stem, std::string_view contents,
                             std::string& path) = 0;
  [[nodiscard]] virtual std::string describe_error(SysError error) const = 0;
};

}  // namespace pairconv
