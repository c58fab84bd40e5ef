#include "count.h"

namespace pairconv {

ParsedCount parse_count(std::string_view text) {
  std::size_t position = 0;
  return scan_count(
      [&]() -> int {
        if (position >= text.size()) {
          ++position;  // keeps the unread below symmetric at the end
          return EOF;
        }
        return static_cast<unsigned char>(text[position++]);
      },
      [&](int) { --position; });
}

ParsedCount read_count(std::FILE* stream) {
  return scan_count([&] { return std::getc(stream); },
                    [&](int c) {
                      if (c != EOF) {
                        // Pushing back the one character just read cannot fail.
                        (void)std::ungetc(c, stream);
                      }
                    });
}

}  // namespace pairconv
