// The habits of the system pairconv runs on that show in what it writes:
// the line end of a text file, the separator users write between directory
// and file, and the shells a printed command must suit. Plain data, so a
// test can run the program's rules under either system's habits.
#pragma once

#include <string_view>

namespace pairconv {

// The shells a printed command is made for.
enum class ShellFamily {
  kPosix,    // sh, bash, dash, ksh, zsh
  kWindows,  // cmd.exe and PowerShell
};

struct Conventions {
  std::string_view text_line_end;
  std::string_view path_separator;
  ShellFamily shells;
};

inline constexpr Conventions kPosixConventions{"\n", "/", ShellFamily::kPosix};
inline constexpr Conventions kWindowsConventions{"\r\n", "\\", ShellFamily::kWindows};

}  // namespace pairconv
