#include "rename_pass.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace pairconv {

namespace {

// Writes prefix, digits and suffix into `out` as a C string.
void compose(char* out, std::string_view prefix, std::string_view digits, std::string_view suffix) {
  out = std::copy(prefix.begin(), prefix.end(), out);
  out = std::copy(digits.begin(), digits.end(), out);
  out = std::copy(suffix.begin(), suffix.end(), out);
  *out = '\0';
}

}  // namespace

void PairNames::set_pair(std::int64_t pair) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, pair);
  const std::string_view number(digits, static_cast<std::size_t>(result.ptr - digits));
  compose(data_input_, "", number, ".in");
  compose(data_answer_, "", number, ".ans");
  compose(converted_input_, ".", number, ".in");
  compose(converted_answer_, ".", number, ".out");
}

PassSummary run_rename_pass(Direction direction, int first_pair, int last_pair,
                            const RenameOperation& rename, const RenameListener& listener,
                            const StopCheck& stop_requested) {
  PassSummary summary;
  // Returns false, without renaming, once a stop has been asked for.
  const auto attempt = [&](const char* from, const char* to) {
    if (stop_requested && stop_requested()) {
      summary.stopped = true;
      return false;
    }
    const RenameResult result = rename(from, to);
    ++(result.error == 0 ? summary.succeeded : summary.failed);
    listener(from, to, result);
    return true;
  };
  PairNames names;
  // A 64-bit pair number, so that a last pair of INT_MAX ends the loop
  // instead of overflowing it.
  for (std::int64_t pair = first_pair; pair <= last_pair; ++pair) {
    names.set_pair(pair);
    const bool convert = direction == Direction::kConvert;
    if (!attempt(convert ? names.data_input() : names.converted_input(),
                 convert ? names.converted_input() : names.data_input()) ||
        !attempt(convert ? names.data_answer() : names.converted_answer(),
                 convert ? names.converted_answer() : names.data_answer())) {
      break;
    }
  }
  return summary;
}

}  // namespace pairconv
