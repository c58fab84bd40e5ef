// Console output on Windows.
#include "console_output.h"

namespace pairconv {

bool write_text(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

}  // namespace pairconv
