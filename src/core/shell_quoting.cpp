#include "shell_quoting.h"

#include <cstring>

#include "text_writer.h"

namespace pairconv {

namespace {

bool is_ascii_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether `word` is UTF-8 as RFC 3629 has it: no overlong form, no
// surrogate, nothing beyond U+10FFFF, no sequence cut short.
bool is_utf8(std::string_view word) {
  std::size_t index = 0;
  while (index < word.size()) {
    const auto lead = static_cast<unsigned char>(word[index]);
    std::size_t length = 0;
    // The range the byte after the lead may take; the others are 80 to BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      low = lead == 0xE0 ? 0xA0 : 0x80;
      high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      low = lead == 0xF0 ? 0x90 : 0x80;
      high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    if (word.size() - index < length) {
      return false;
    }
    for (std::size_t next = 1; next < length; ++next) {
      const auto byte = static_cast<unsigned char>(word[index + next]);
      if (byte < (next == 1 ? low : 0x80) || byte > (next == 1 ? high : 0xBF)) {
        return false;
      }
    }
    index += length;
  }
  return true;
}

// A word that is not UTF-8 as printf makes it, in printable ASCII, which a
// UTF-8 terminal shows and copies byte for byte: "$(printf 'caf\351')".
// Nothing when it ends in a line break, which $(...) would drop.
std::optional<std::string> printf_for_posix(std::string_view word) {
  if (word.ends_with('\n')) {
    return std::nullopt;
  }
  std::string format;
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '%') {
      format += {c, c};
    } else if (byte < 0x20 || byte > 0x7E || c == '\'') {
      format += {'\\', static_cast<char>('0' + (byte >> 6)),
                 static_cast<char>('0' + ((byte >> 3) & 7)), static_cast<char>('0' + (byte & 7))};
    } else {
      format += c;
    }
  }
  return "\"$(printf '" + format + "')\"";
}

std::optional<std::string> quote_for_posix(std::string_view word) {
  if (!is_utf8(word)) {
    return printf_for_posix(word);
  }
  std::string in_quotes = "'";
  for (const char c : word) {
    if (c == '\'') {
      in_quotes += "'\\''";
    } else {
      in_quotes += c;
    }
  }
  return in_quotes + "'";
}

// Whether a double-quoted `word` reaches the program unchanged from cmd.exe
// and from PowerShell. Inside double quotes cmd still expands %NAME% (and
// !NAME! with delayed expansion), PowerShell $name, $(...) and the backtick
// escape, and PowerShell also ends a string at the typographic quotes
// U+201C, U+201D and U+201E; nothing can stop any of these.
bool safe_in_windows_quotes(std::string_view word) {
  for (std::size_t index = 0; index < word.size(); ++index) {
    const auto byte = static_cast<unsigned char>(word[index]);
    if (byte < 0x20 || std::strchr("%!$`\"", static_cast<char>(byte)) != nullptr) {
      return false;
    }
    // U+2018 to U+201E (the single ones are PowerShell's quotes too) are
    // E2 80 98 to E2 80 9E in UTF-8.
    if (byte == 0xE2 && index + 2 < word.size() &&
        static_cast<unsigned char>(word[index + 1]) == 0x80 &&
        static_cast<unsigned char>(word[index + 2]) >= 0x98 &&
        static_cast<unsigned char>(word[index + 2]) <= 0x9E) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> quote_for_windows(std::string_view word) {
  if (!safe_in_windows_quotes(word)) {
    return std::nullopt;
  }
  // Backslashes before the closing quote are doubled, or the program's
  // command line parser would read \" as a quote mark.
  std::string in_quotes = "\"";
  in_quotes += word;
  for (auto last = word.rbegin(); last != word.rend() && *last == '\\'; ++last) {
    in_quotes += '\\';
  }
  return in_quotes + "\"";
}

}  // namespace

std::optional<std::string> quote_for_shell(std::string_view word, ShellFamily family) {
  // Marks that no shell of the family gives a meaning to anywhere in a word.
  const char* plain_marks = family == ShellFamily::kPosix ? "_-+./:,@%" : "_-.:\\/";
  bool plain = !word.empty();
  for (const char c : word) {
    plain = plain && (is_ascii_alphanumeric(c) || std::strchr(plain_marks, c) != nullptr);
  }
  if (plain) {
    return std::string(word);
  }
  if (family == ShellFamily::kPosix) {
    return quote_for_posix(word);
  }
  return quote_for_windows(word);
}

}  // namespace pairconv
