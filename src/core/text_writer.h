// How text reaches a standard stream, as the system wants it written.
#pragma once

#include <cstdio>
#include <string_view>

namespace pairconv {

inline constexpr const char* kProgram = "pairconv";

// Writes `text` (UTF-8) to `stream`; false when the write failed, with the
// reason in errno. The system may write to a terminal its own way (a Windows
// console takes UTF-16); files and pipes take the bytes as they are.
using TextWriter = bool (*)(std::FILE* stream, std::string_view text);

// The bytes of `text` as they are.
bool write_bytes(std::FILE* stream, std::string_view text);

}  // namespace pairconv
