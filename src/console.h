// What pairconv tells the user: messages on standard error, listings on
// standard output, both naming files as the user finds them from where
// pairconv was started.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform.h"

namespace pairconv {

inline constexpr const char* kProgram = "pairconv";

class Console {
 public:
  Console(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

  // Names files relative to `directory` (as the user gave it) from now on.
  void set_directory(const std::string& directory);

  // The file `name` of the working directory, quoted for a message.
  [[nodiscard]] std::string quoted(std::string_view name) const;

  // One message line, "pairconv: message". Standard output is flushed first,
  // so that when both streams go to one log it reads in order.
  void error(const std::string& message);
  void error(const std::string& message, SysError reason);
  // For failures of the C library's streams, which report through errno on
  // every platform (not in the system's own error numbers).
  void stream_error(const std::string& message, int errno_value);

  // One listing line. Once standard output has failed (a closed pipe, a
  // full disk) listing stops, and the work goes on without it.
  void line(const std::string& line_text);
  // Listing text as it is, its line ends included.
  void text(std::string_view listing);

  // Flushes standard output and, when any of it was lost, says so once;
  // returns whether all of it arrived.
  bool finish_output();

 private:
  void note_output_failure(int errno_value);

  std::FILE* out_;
  std::FILE* err_;
  std::string prefix_;
  int output_errno_ = 0;  // nonzero once standard output has failed
};

// `number` with its thousands separated by commas: 1,234,567.
std::string with_thousands(std::int64_t number);

}  // namespace pairconv
