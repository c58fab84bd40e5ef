// Terminals on POSIX systems take UTF-8 bytes as they are.
#include "console_output.h"

namespace pairconv {

bool write_text(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

}  // namespace pairconv
