// What pairconv tells the user: messages on standard error, listings on
// standard output, both naming files as the user finds them from where
// pairconv was started.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen_line.h"
#include "text_writer.h"
#include "wording.h"

namespace pairconv {

enum class OutputStream : std::uint8_t { kOut, kErr };

// Text kept for a stream, in the order it came.
using HeldText = std::vector<std::pair<OutputStream, std::string>>;

// What the consoles of a run's directories share: what became of standard
// output (its first failure, said once), and the turn to write, so that
// the lines of one directory come together and directories come in the
// order they were named.
struct OutputState {
  std::atomic<int> error{0};  // errno of the first failure; 0 while all arrived
  std::atomic<bool> reported{false};
  std::mutex turn;
  std::condition_variable turn_passed;
  // With `turn`: the place of the directory whose output is written next,
  // and what later ones that are done already keep until their turn.
  std::size_t next_place = 0;
  std::vector<bool> released;  // by place, from next_place on
  std::map<std::size_t, HeldText> waiting;
  std::size_t waiting_bytes = 0;
};

class Console {
 public:
  Console(std::FILE* out, std::FILE* err, TextWriter write_text = write_bytes)
      : out_(out), err_(err), write_text_(write_text) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console() { release(); }

  // Names files relative to `directory` (as the user gave it) from now on,
  // joined with the system's `separator` unless it ends in one already.
  void set_directory(const std::string& directory, std::string_view separator);

  // Shares what became of standard output with other consoles from now on.
  void share_output(OutputState& state) { output_ = &state; }

  // Writes everything above `line` (erasing it first) from now on.
  void set_progress_line(ScreenLine* line) { progress_line_ = line; }

  // From now on keeps every message and listing line until release(),
  // when they are written together, in the order they came, after the
  // output of every place before `place` (a directory's, in the order the
  // directories were named): beside other jobs each directory then reads
  // as one block, and the blocks in order. Every place from 0 on is
  // released once, with or without lines, or the later ones wait for it.
  // Past a limit the console waits for its turn and then writes as it goes,
  // so a large listing costs no memory; past a limit of what done
  // directories keep, release() waits for its turn too.
  void hold_in_order(std::size_t place) { place_ = place; }
  // Writes what was kept, or keeps it for its turn, and writes as it goes
  // from now on.
  void release();

  // The first message given by error(), without the program's name.
  [[nodiscard]] const std::string& first_error() const { return first_error_; }

  // The file `name` of the working directory, quoted for a message; "."
  // is the directory itself, by the name the user gave it.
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
  using Stream = OutputStream;
  // `text` to its stream now, or kept while holding.
  void emit(Stream stream, std::string_view text);
  void write_now(Stream stream, std::string_view text);
  void write_all(const HeldText& texts);
  // Waits, holding `turn`, until `place` is the next to write.
  void wait_for_turn(std::unique_lock<std::mutex>& turn, std::size_t place);
  // Gives the turn on from `place`, writing what the places after it kept.
  void pass_turn(std::unique_lock<std::mutex>& turn, std::size_t place);
  void note_output_failure(int errno_value);

  std::FILE* out_;
  std::FILE* err_;
  TextWriter write_text_;
  std::string directory_;  // as the user gave it; empty for the current one
  std::string prefix_;
  OutputState own_output_;
  OutputState* output_ = &own_output_;
  ScreenLine* progress_line_ = nullptr;
  std::string first_error_;
  std::optional<std::size_t> place_;  // in the order output is written, while held
  bool has_turn_ = false;             // writing as it goes past the limit
  HeldText held_;
  std::size_t held_bytes_ = 0;
};

}  // namespace pairconv
