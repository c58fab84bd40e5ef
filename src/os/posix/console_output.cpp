// Terminals on POSIX systems take UTF-8 bytes as they are.
#include "console_output.h"

#include <cerrno>

#include "console.h"
#include "process_setup.h"

namespace pairconv {

bool write_text(std::FILE* stream, std::string_view text) {
  // The null device stands in for a standard output closed at the start,
  // so that no file takes its descriptor; what is written there is lost.
  if (stream == stdout && !text.empty() && standard_output_closed_at_start()) {
    errno = EBADF;
    return false;
  }
  return write_bytes(stream, text);
}

}  // namespace pairconv
