// Differential fuzzing of the count reader against the C library: whatever
// the bytes, the reader must not crash, and its verdict must be the one the
// C library's own conversions give.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "count.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const pairconv::ParsedCount parsed = pairconv::parse_count(input);

  // The C functions stop at a NUL byte, and so must the reader: a NUL is
  // neither white space nor a digit.
  const char* text = input.c_str();
  char* end = nullptr;
  errno = 0;
  const long wide = std::strtol(text, &end, 10);
  const bool no_number = end == text;
  const bool out_of_range = !no_number && (errno == ERANGE || wide < INT_MIN || wide > INT_MAX);

  using Status = pairconv::ParsedCount::Status;
  if (no_number) {
    if (parsed.status != Status::kNoNumber) {
      std::abort();
    }
    return 0;
  }
  if (out_of_range) {
    if (parsed.status != Status::kOutOfRange) {
      std::abort();
    }
    return 0;
  }
  int from_scanf = 0;
  if (parsed.status != Status::kOk || std::sscanf(text, "%d", &from_scanf) != 1 ||
      from_scanf != parsed.value || wide != parsed.value) {
    std::abort();
  }
  return 0;
}
