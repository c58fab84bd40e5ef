// Reading the count of pairs: one signed decimal integer, read the way
// scanf("%d") reads it, with the cases scanf leaves undefined rejected.
#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>

namespace pairconv {

struct ParsedCount {
  enum class Status {
    kOk,
    kNoNumber,    // nothing that starts a decimal integer
    kOutOfRange,  // a number outside the 32-bit signed range
  };
  Status status = Status::kNoNumber;
  int value = 0;  // set when status is kOk
};

// Scans one integer from characters handed out by `next_char` (which returns
// EOF at the end) and gives back through `unread_char` the first character
// that is not part of it: leading white space is skipped, then an optional
// sign and the decimal digits are taken. Nothing more is consumed.
template <typename NextChar, typename UnreadChar>
ParsedCount scan_count(NextChar next_char, UnreadChar unread_char) {
  // White space as the C locale defines it.
  const auto is_space = [](int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  const auto is_digit = [](int c) { return c >= '0' && c <= '9'; };

  int c = next_char();
  while (is_space(c)) {
    c = next_char();
  }
  const bool negative = c == '-';
  if (c == '-' || c == '+') {
    c = next_char();
  }
  if (!is_digit(c)) {
    unread_char(c);
    return {ParsedCount::Status::kNoNumber, 0};
  }
  // The magnitude saturates one past the largest allowed, so any number of
  // digits (leading zeros included) is read to its end without overflow.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<int>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; is_digit(c); c = next_char()) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > kLimit) {
      magnitude = kLimit + 1;
    }
  }
  unread_char(c);
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return {ParsedCount::Status::kOutOfRange, 0};
  }
  return {ParsedCount::Status::kOk, static_cast<int>(value)};
}

// Reads the count from the start of `text`; the rest of it is ignored.
ParsedCount parse_count(std::string_view text);

// Reads the count from `stream`, leaving everything after it unread.
ParsedCount read_count(std::FILE* stream);

}  // namespace pairconv
