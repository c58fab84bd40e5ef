#include "console.h"

#include <cerrno>
#include <cstring>

namespace pairconv {

bool write_bytes(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

void Console::set_directory(const std::string& directory, std::string_view separator) {
  directory_ = directory;
  prefix_ = joined_path(directory, "", separator);
}

std::string Console::quoted(std::string_view name) const {
  if (name == "." && !directory_.empty()) {
    return pairconv::quoted(directory_);
  }
  return pairconv::quoted(prefix_ + std::string(name));
}

void Console::error(const std::string& message) {
  if (first_error_.empty()) {
    first_error_ = message;
  }
  emit(Stream::kErr, std::string(kProgram) + ": " + message + "\n");
}

void Console::error(const std::string& message, std::string_view reason) {
  error(message + ": " + std::string(reason));
}

void Console::stream_error(const std::string& message, int errno_value) {
  error(message + ": " + std::strerror(errno_value));
}

void Console::line(const std::string& line_text) {
  text(line_text + "\n");
}

void Console::text(std::string_view listing) {
  if (output_->error != 0) {
    return;
  }
  emit(Stream::kOut, listing);
}

// A directory's lines may be many (-v over a million pairs): past this
// much kept, it writes as it goes, once its turn has come.
constexpr std::size_t kMostHeldBytes = 1 << 20;
// What directories done before an earlier one keep between them, at most,
// before a job waits for its turn to write.
constexpr std::size_t kMostWaitingBytes = 8 << 20;

void Console::emit(Stream stream, std::string_view text) {
  if (!place_ || has_turn_) {
    write_now(stream, text);
    return;
  }
  held_bytes_ += text.size();
  if (!held_.empty() && held_.back().first == stream) {
    held_.back().second += text;
  } else {
    held_.emplace_back(stream, text);
  }
  if (held_bytes_ > kMostHeldBytes) {
    {
      std::unique_lock<std::mutex> turn(output_->turn);
      wait_for_turn(turn, *place_);
    }
    // The turn stays this console's until it is released: nobody else
    // writes meanwhile.
    has_turn_ = true;
    write_all(std::exchange(held_, {}));
    held_bytes_ = 0;
  }
}

void Console::release() {
  if (!place_) {
    return;
  }
  const std::size_t place = *std::exchange(place_, std::nullopt);
  std::unique_lock<std::mutex> turn(output_->turn);
  if (!has_turn_ && output_->next_place != place) {
    if (output_->released.size() <= place) {
      output_->released.resize(place + 1);
    }
    if (held_.empty()) {
      output_->released[place] = true;
      return;
    }
    if (output_->waiting_bytes + held_bytes_ <= kMostWaitingBytes) {
      output_->released[place] = true;
      output_->waiting_bytes += held_bytes_;
      output_->waiting.emplace(place, std::exchange(held_, {}));
      held_bytes_ = 0;
      return;
    }
    wait_for_turn(turn, place);
  }
  turn.unlock();
  write_all(std::exchange(held_, {}));
  held_bytes_ = 0;
  has_turn_ = false;
  turn.lock();
  pass_turn(turn, place);
}

void Console::wait_for_turn(std::unique_lock<std::mutex>& turn, std::size_t place) {
  output_->turn_passed.wait(turn, [&] { return output_->next_place == place; });
}

void Console::pass_turn(std::unique_lock<std::mutex>& turn, std::size_t place) {
  OutputState& state = *output_;
  state.next_place = place + 1;
  // The places after it that were released meanwhile are written in turn;
  // while one is written outside the lock, next_place names it, and as it
  // was released already nobody else takes that turn.
  while (state.next_place < state.released.size() && state.released[state.next_place]) {
    if (const auto found = state.waiting.find(state.next_place); found != state.waiting.end()) {
      const HeldText texts = std::move(found->second);
      state.waiting.erase(found);
      turn.unlock();
      write_all(texts);
      turn.lock();
      for (const auto& [stream, held_text] : texts) {
        state.waiting_bytes -= held_text.size();
      }
    }
    ++state.next_place;
  }
  state.turn_passed.notify_all();
}

void Console::write_all(const HeldText& texts) {
  for (const auto& [stream, held_text] : texts) {
    write_now(stream, held_text);
  }
}

void Console::write_now(Stream stream, std::string_view text) {
  const auto write = [&] {
    // errno is cleared first: the C library may set it on its way to a
    // write that succeeds (asking whether the stream is a terminal), and a
    // stream already failed by an earlier write fails without a call of its
    // own. Only the call that failed names the reason.
    if (stream == Stream::kOut) {
      if (output_->error != 0) {
        return;
      }
      errno = 0;
      if (!write_text_(out_, text) || std::ferror(out_) != 0) {
        note_output_failure(errno);
      }
      return;
    }
    // Standard output first, so that when both streams go to one log it
    // reads in order.
    errno = 0;
    if (output_->error == 0 && std::fflush(out_) != 0) {
      note_output_failure(errno);
    }
    // Nothing can be done about a failing standard error.
    (void)write_text_(err_, text);
    (void)std::fflush(err_);
  };
  if (progress_line_ != nullptr) {
    progress_line_->write_above(write);
  } else {
    write();
  }
}

bool Console::finish_output() {
  release();
  errno = 0;
  if (output_->error == 0 && (std::fflush(out_) != 0 || std::ferror(out_) != 0)) {
    note_output_failure(errno);
  }
  const int reason = output_->error;
  if (reason == 0) {
    return true;
  }
  if (!output_->reported.exchange(true)) {
    stream_error("write error", reason);
  }
  return false;
}

void Console::note_output_failure(int errno_value) {
  int unset = 0;
  output_->error.compare_exchange_strong(unset, errno_value != 0 ? errno_value : EIO);
}

}  // namespace pairconv
