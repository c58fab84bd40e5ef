// What pairconv tells the user: messages on standard error, listings on
// standard output, both naming files as the user finds them from where
// pairconv was started.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace pairconv {

class ProgressLine;

// What became of standard output, which the consoles of a run's
// directories share: its first failure, said once.
struct OutputState {
  std::atomic<int> error{0};  // errno of the first failure; 0 while all arrived
  std::atomic<bool> reported{false};
};

inline constexpr const char* kProgram = "pairconv";

// Writes `text` (UTF-8) to `stream`; false when the write failed, with the
// reason in errno. The system may write to a terminal its own way (a Windows
// console takes UTF-16); files and pipes take the bytes as they are.
using TextWriter = bool (*)(std::FILE* stream, std::string_view text);

// The bytes of `text` as they are.
bool write_bytes(std::FILE* stream, std::string_view text);

// `name` in `directory` as the user gave it: joined with the system's
// `separator`, unless the directory ends in a separator already.
std::string joined_path(std::string_view directory, std::string_view name,
                        std::string_view separator);

// `text` in single quotes, the way messages name a file or directory.
std::string quoted(std::string_view text);

class Console {
 public:
  Console(std::FILE* out, std::FILE* err, TextWriter write_text = write_bytes)
      : out_(out), err_(err), write_text_(write_text) {}

  // Names files relative to `directory` (as the user gave it) from now on,
  // joined with the system's `separator` unless it ends in one already.
  void set_directory(const std::string& directory, std::string_view separator);

  // Shares what became of standard output with other consoles from now on.
  void share_output(OutputState& state) { output_ = &state; }

  // Writes everything above `line` (erasing it first) from now on.
  void set_progress_line(ProgressLine* line) { progress_line_ = line; }

  // The first message given by error(), without the program's name.
  [[nodiscard]] const std::string& first_error() const { return first_error_; }

  // The file `name` of the working directory, quoted for a message.
  [[nodiscard]] std::string quoted(std::string_view name) const;

  // One message line, "pairconv: message". Standard output is flushed first,
  // so that when both streams go to one log it reads in order.
  void error(const std::string& message);
  // "pairconv: message: reason", the reason in the system's words.
  void error(const std::string& message, std::string_view reason);
  // For failures of the C library's streams, which report through errno on
  // every system (not in the system's own error numbers).
  void stream_error(const std::string& message, int errno_value);

  // One listing line. Once standard output has failed (a closed pipe, a
  // full disk) listing stops, and the work goes on without it.
  void line(const std::string& line_text);
  // Listing text as it is, its line ends included.
  void text(std::string_view listing);

  // Flushes standard output and, when any of it was lost, says so once
  // (once for all the consoles sharing it); returns whether all of it
  // arrived.
  bool finish_output();

 private:
  void note_output_failure(int errno_value);

  std::FILE* out_;
  std::FILE* err_;
  TextWriter write_text_;
  std::string prefix_;
  OutputState own_output_;
  OutputState* output_ = &own_output_;
  ProgressLine* progress_line_ = nullptr;
  std::string first_error_;
};

// `number` with its thousands separated by commas: 1,234,567.
std::string with_thousands(std::int64_t number);

}  // namespace pairconv
