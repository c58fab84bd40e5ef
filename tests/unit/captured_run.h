// What the in-process runs of the unit and os tests share: reading back what
// a run wrote to a stream, and a real run's listing as a dry run words it.
#pragma once

#include <cstdio>
#include <string>

#include "listing.h"

namespace pairconv::testing {

// Everything written to `stream`, which is then closed.
inline std::string read_back(std::FILE* stream) {
  std::rewind(stream);
  std::string text;
  for (int c; (c = std::fgetc(stream)) != EOF;) {
    text += static_cast<char>(c);
  }
  std::fclose(stream);
  return text;
}

// What a listing says for a dry run where a real -v run says it did it.
inline std::string as_foreseen(std::string listing) {
  for (const Deed deed : kEveryDeed) {
    const std::string done = std::string(done_words(deed)) + " ";
    const std::string foreseen = std::string(foreseen_words(deed)) + " ";
    for (std::size_t at; (at = listing.find(done)) != std::string::npos;) {
      listing.replace(at, done.size(), foreseen);
    }
  }
  return listing;
}

}  // namespace pairconv::testing
