#include "wording.h"

#include <algorithm>

namespace pairconv {

std::string quoted(std::string_view text) {
  const auto is_control = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  };
  const bool has_control = std::any_of(text.begin(), text.end(), is_control);
  const bool has_quote = text.find('\'') != std::string_view::npos;
  // As coreutils: a name with an apostrophe goes in double quotes where
  // nothing in it means more inside them, so that it reads as it is.
  if (!has_control && has_quote && text.find_first_of("\"$`\\!") == std::string_view::npos) {
    std::string double_quoted(1, '"');
    double_quoted += text;
    double_quoted += '"';
    return double_quoted;
  }
  // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + string.
  std::string quoted_text(1, '\'');
  if (!has_control && !has_quote) {
    quoted_text += text;
    quoted_text += '\'';
    return quoted_text;
  }
  // A name holding a line break would split its message: the control
  // characters go outside the quotes as $'\n' (as a shell reads it back),
  // so every message stays one line; an apostrophe is closed, escaped and
  // reopened.
  bool in_quotes = true;
  for (const char c : text) {
    if (is_control(c)) {
      quoted_text += in_quotes ? "'$'" : "";
      in_quotes = false;
      const auto byte = static_cast<unsigned char>(c);
      quoted_text += c == '\n'   ? "\\n"
                     : c == '\t' ? "\\t"
                                 : std::string{'\\', static_cast<char>('0' + (byte >> 6)),
                                               static_cast<char>('0' + ((byte >> 3) & 7)),
                                               static_cast<char>('0' + (byte & 7))};
      continue;
    }
    if (!in_quotes) {
      quoted_text += "''";
      in_quotes = true;
    }
    quoted_text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  quoted_text += '\'';
  return quoted_text;
}

std::string joined_path(std::string_view directory, std::string_view name,
                        std::string_view separator) {
  std::string path(directory);
  // A backslash ends a name on POSIX systems, where it is no separator.
  if (!path.ends_with('/') && !(separator == "\\" && path.ends_with('\\'))) {
    path += separator;
  }
  path += name;
  return path;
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
