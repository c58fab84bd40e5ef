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
// much kept, it writes as it goes, holding the turn.
constexpr std::size_t kMostHeldBytes = 1 << 20;

void Console::emit(Stream stream, std::string_view text) {
  if (holding_ && !turn_.owns_lock()) {
    held_bytes_ += text.size();
    if (!held_.empty() && held_.back().first == stream) {
      held_.back().second += text;
    } else {
      held_.emplace_back(stream, text);
    }
    if (held_bytes_ > kMostHeldBytes) {
      turn_ = std::unique_lock<std::mutex>(output_->turn);
      for (const auto& [held_stream, held_text] : std::exchange(held_, {})) {
        write_now(held_stream, held_text);
      }
    }
    return;
  }
  write_now(stream, text);
}

void Console::release() {
  holding_ = false;
  if (held_.empty()) {
    turn_ = {};
    return;
  }
  if (!turn_.owns_lock()) {
    turn_ = std::unique_lock<std::mutex>(output_->turn);
  }
  for (const auto& [stream, held_text] : std::exchange(held_, {})) {
    write_now(stream, held_text);
  }
  held_bytes_ = 0;
  turn_ = {};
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
