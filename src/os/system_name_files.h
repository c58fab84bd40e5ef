// The files of directory names, on this system's calls. Defined once for
// POSIX and once for Windows.
#pragma once

#include "name_files.h"

namespace pairconv {

class SystemNameFiles final : public NameFiles {
 public:
  SysError read_all(const std::string& path, std::string& contents) override;
  SysError write(const std::string& path, std::string_view contents) override;
  SysError write_new(std::string_view stem, std::string_view contents, std::string& path) override;
  [[nodiscard]] std::string describe_error(SysError error) const override;
};

}  // namespace pairconv
