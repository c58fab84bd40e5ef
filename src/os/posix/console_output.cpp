// Terminals on POSIX systems take UTF-8 bytes as they are.
#include "console_output.h"

#include "console.h"

namespace pairconv {

bool write_text(std::FILE* stream, std::string_view text) {
  return write_bytes(stream, text);
}

}  // namespace pairconv
