#include "console.h"

#include <cerrno>
#include <cstring>

#include "progress.h"

namespace pairconv {

bool write_bytes(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

std::string quoted(std::string_view text) {
  // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + string.
  std::string quoted_text(1, '\'');
  quoted_text += text;
  quoted_text += '\'';
  return quoted_text;
}

std::string joined_path(std::string_view directory, std::string_view name,
                        std::string_view separator) {
  std::string path(directory);
  if (!path.ends_with('/') && !path.ends_with('\\')) {
    path += separator;
  }
  path += name;
  return path;
}

void Console::set_directory(const std::string& directory, std::string_view separator) {
  prefix_ = joined_path(directory, "", separator);
}

std::string Console::quoted(std::string_view name) const {
  return pairconv::quoted(prefix_ + std::string(name));
}

void Console::error(const std::string& message) {
  if (first_error_.empty()) {
    first_error_ = message;
  }
  const auto write = [&] {
    if (output_->error == 0 && std::fflush(out_) != 0) {
      note_output_failure(errno);
    }
    // Nothing can be done about a failing standard error.
    (void)write_text_(err_, std::string(kProgram) + ": " + message + "\n");
    (void)std::fflush(err_);
  };
  if (progress_line_ != nullptr) {
    progress_line_->write_above(write);
  } else {
    write();
  }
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
  const auto write = [&] {
    if (!write_text_(out_, listing) || std::ferror(out_) != 0) {
      note_output_failure(errno);
    }
  };
  if (progress_line_ != nullptr) {
    progress_line_->write_above(write);
  } else {
    write();
  }
}

bool Console::finish_output() {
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

std::string with_thousands(std::int64_t number) {
  const std::string digits = std::to_string(number < 0 ? -number : number);
  // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on insert.
  std::string grouped = number < 0 ? "-" : "";
  for (std::size_t index = 0; index < digits.size(); ++index) {
    if (index > 0 && (digits.size() - index) % 3 == 0) {
      grouped += ',';
    }
    grouped += digits[index];
  }
  return grouped;
}

}  // namespace pairconv
