// Writing text to a standard stream so that the user reads it as it was
// meant: on a Windows console as wide characters (its code page would garble
// UTF-8 bytes), everywhere else, and into files and pipes, as UTF-8 bytes.
// Defined once for POSIX and once for Windows.
#pragma once

#include <cstdio>
#include <string_view>

namespace pairconv {

// A TextWriter (console.h) for this system.
bool write_text(std::FILE* stream, std::string_view text);

}  // namespace pairconv
