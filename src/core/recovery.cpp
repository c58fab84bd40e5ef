#include "recovery.h"

#include <cstring>

#include "console.h"

namespace pairconv {

namespace {

bool is_ascii_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string quote_for_posix(std::string_view word) {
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

// Whether a double-in_quotes `word` reaches the program unchanged from cmd.exe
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

std::string count_option(int count) {
  return " --resume --count=" + std::to_string(count);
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

std::string interruption_message(const StoppedRun& run, ShellFamily family) {
  std::string message = "interrupted after " + with_thousands(run.renames_tried) + " of " +
                        with_thousands(2 * std::int64_t{run.count}) + " renames";
  if (run.dry_run) {
    return message + "; nothing was changed";
  }
  std::string program = kProgram;
  std::string preamble;
  if (run.directory) {
    if (const auto in_quotes = quote_for_shell(*run.directory, family)) {
      program += " -C " + *in_quotes;
    } else {
      preamble = "; no quoting of \"" + *run.directory +
                 "\" is safe to paste into cmd or PowerShell, so run these in that directory";
    }
  }
  const std::string forward = program + (run.undo ? " --undo" : "") + count_option(run.count);
  std::string backward;
  if (!run.undo) {
    // Undoing every pair is harmless beyond the ones moved: a file already
    // under its data name counts as in place.
    backward = program + " --undo" + count_option(run.count);
  } else {
    // Converting again is not harmless beyond them (a pair that was never
    // converted would be), so it goes only as far as the undo got; then
    // .info is written back with the count it recorded (its pairs are in
    // place by then, so that run only writes the manifest).
    const auto moved = static_cast<int>(run.last_pair_moved);
    if (!run.recorded && moved == 0) {
      return message + preamble + "; to finish: " + forward + "; nothing to roll back";
    }
    if (!run.recorded) {
      backward = program + count_option(moved);
    } else if (moved <= *run.recorded) {
      backward = program + count_option(*run.recorded);
    } else {
      backward = program + count_option(moved) + " && " + program + count_option(*run.recorded);
    }
  }
  return message + preamble + "; to finish: " + forward + "; to roll back: " + backward;
}

}  // namespace pairconv
