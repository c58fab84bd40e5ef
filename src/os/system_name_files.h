// The files of directory names, on this system's calls. Defined once for
// POSIX and once for Windows.
#pragma once

#include "name_files.h"

namespace pairconv {

class SystemNameFiles final : public NameFiles {
 public:
  SysError read_all(const std::string& path, std::string& contents) override;
  [[nodiscard]] std::vector<std::string> new_list_directories() const override;
  [[nodiscard]] std::string describe_error(SysError error) const override;
};

}  // namespace pairconv
