#include "source_naming.h"

#include <algorithm>
#include <charconv>

#include "shell_quoting.h"
#include "wording.h"

namespace pairconv {

namespace {

constexpr char kNumberMark = '\0';  // no name holds a NUL

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// What every name of a pattern has in common, whatever its number: its
// text in lower case with each run of digits (the number's and any next to
// it) as one mark. Two patterns whose shapes differ share no name, even on
// a filesystem that ignores case; two whose shapes agree may.
std::string shape(std::string_view prefix, std::string_view suffix) {
  std::string text(prefix);
  text += kNumberMark;
  text += suffix;
  std::string result;
  for (const char c : text) {
    if (is_digit(c) || c == kNumberMark) {
      if (result.empty() || result.back() != kNumberMark) {
        result += kNumberMark;
      }
    } else {
      result += lower(c);
    }
  }
  return result;
}

// Reads one pattern into `pattern`; returns why it is refused, or "".
std::string read_pattern(std::string_view text, const Conventions& conventions,
                         NamePattern& pattern) {
  bool has_field = false;
  std::string* part = &pattern.prefix;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c != '%') {
      *part += c;
      continue;
    }
    if (at + 1 < text.size() && text[at + 1] == '%') {
      *part += '%';
      ++at;
      continue;
    }
    // %d, or %0Nd with N from 1: the width, zeros in front.
    std::size_t end = at + 1;
    int width = 1;
    if (end < text.size() && text[end] == '0') {
      const std::size_t digits = end + 1;
      end = digits;
      while (end < text.size() && is_digit(text[end])) {
        ++end;
      }
      const auto [stop, error] = std::from_chars(text.data() + digits, text.data() + end, width);
      if (end == digits || text[digits] == '0' || error != std::errc{} ||
          stop != text.data() + end) {
        width = 0;
      }
    }
    if (width == 0 || end >= text.size() || text[end] != 'd') {
      const std::string_view field = text.substr(at, std::min(end + 1, text.size()) - at);
      return quoted(field) + " is not a number field (only %d and %0Nd are; %% is a percent sign)";
    }
    if (has_field) {
      return "it has more than one number field";
    }
    has_field = true;
    pattern.width = width;
    part = &pattern.suffix;
    at = end;
  }
  if (!has_field) {
    return "it has no number field (%d or %0Nd)";
  }
  const std::string literal = pattern.prefix + pattern.suffix;
  if (literal.find('/') != std::string::npos) {
    return "a name holds no '/' (it would name a file in another directory)";
  }
  if (conventions.shells == ShellFamily::kWindows &&
      literal.find_first_of("\\:") != std::string::npos) {
    return "a name holds no '\\' or ':' on Windows (it would name a file elsewhere, or a stream "
           "of one)";
  }
  if (conventions.shells == ShellFamily::kWindows) {
    // Windows drops a name's trailing dots and spaces (so that 1.in. is
    // 1.in), and takes COM1 to COM9 and LPT1 to LPT9, with any extension,
    // for devices.
    if (!pattern.suffix.empty() && (pattern.suffix.back() == '.' || pattern.suffix.back() == ' ')) {
      return "a name ends in no '.' or ' ' on Windows (it drops them, naming another file)";
    }
    std::string stem = pattern.prefix;
    std::transform(stem.begin(), stem.end(), stem.begin(), [](char c) {
      return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    if ((stem == "COM" || stem == "LPT") && pattern.width <= 1 &&
        (pattern.suffix.empty() || pattern.suffix.front() == '.')) {
      return "its names could be Windows devices (" + stem + "1 to " + stem + "9)";
    }
  }
  const std::string own = shape(pattern.prefix, pattern.suffix);
  if (own == shape(".", ".in") || own == shape(".", ".out")) {
    return "its names could be converted ones (.N.in, .N.out)";
  }
  if (own == shape(".info.tmp.", ".0")) {
    return "its names could be the manifest's temporary files (.info.tmp.PID.N)";
  }
  if (pattern.prefix.size() + static_cast<std::size_t>(std::max(pattern.width, kMostPairDigits)) +
          pattern.suffix.size() >
      kLongestName) {
    return "its names could be longer than " + std::to_string(kLongestName) +
           " bytes, more than a file name can be";
  }
  return "";
}

}  // namespace

char* write_pair_number(std::int64_t pair, int width, char* out) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, pair);
  const auto length = static_cast<int>(result.ptr - digits);
  if (length < width) {
    out = std::fill_n(out, width - length, '0');
  }
  return std::copy(digits, result.ptr, out);
}

std::string NamePattern::name(std::int64_t pair) const {
  char digits[kLongestName + 1];
  std::string result = prefix;
  result.append(digits, write_pair_number(pair, width, digits));
  result += suffix;
  return result;
}

std::optional<int> NamePattern::read(std::string_view name, bool ignoring_case) const {
  if (name.size() < prefix.size() + suffix.size() + static_cast<std::size_t>(width)) {
    return std::nullopt;
  }
  const std::string_view head = name.substr(0, prefix.size());
  const std::string_view tail = name.substr(name.size() - suffix.size());
  if (ignoring_case ? !same_ignoring_case(head, prefix) || !same_ignoring_case(tail, suffix)
                    : head != prefix || tail != suffix) {
    return std::nullopt;
  }
  const std::string_view digits =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // Exactly as written: `width` digits, or more with no zero in front.
  if (digits.size() > static_cast<std::size_t>(width) && digits.front() == '0') {
    return std::nullopt;
  }
  int pair = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pair);
  if (error != std::errc{} || end != digits.data() + digits.size() || pair < 1 ||
      !is_digit(digits.front())) {
    return std::nullopt;
  }
  return pair;
}

const SourceNaming& default_naming() {
  static const SourceNaming naming;
  return naming;
}

std::optional<SourceNaming> parse_source_naming(std::string_view text,
                                                const Conventions& conventions,
                                                std::string& error) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) {
    error = "invalid naming " + quoted(text) +
            " for --from: expected the input file's pattern and the answer file's, separated by "
            "one comma (as in %d.in,%d.ans)";
    return std::nullopt;
  }
  SourceNaming naming{.input = {}, .answer = {}, .text = std::string(text)};
  for (const bool input : {true, false}) {
    const std::string_view pattern = input ? text.substr(0, comma) : text.substr(comma + 1);
    NamePattern& read = input ? naming.input : naming.answer;
    if (const std::string problem = read_pattern(pattern, conventions, read); !problem.empty()) {
      error = "invalid pattern " + quoted(pattern) + " in --from: " + problem;
      return std::nullopt;
    }
  }
  if (shape(naming.input.prefix, naming.input.suffix) ==
      shape(naming.answer.prefix, naming.answer.suffix)) {
    error = "invalid naming " + quoted(text) +
            " for --from: the input file's pattern and the answer file's could name one file";
    return std::nullopt;
  }
  if (naming.is_default()) {
    naming.text.clear();
  }
  return naming;
}

std::optional<std::string> naming_option_for_shell(const SourceNaming& naming, ShellFamily family) {
  if (naming.is_default()) {
    return std::string();
  }
  if (family == ShellFamily::kPosix) {
    const auto in_quotes = quote_for_shell(naming.text, family);
    return in_quotes ? std::optional<std::string>(" --from=" + *in_quotes) : std::nullopt;
  }
  // cmd expands %NAME% inside double quotes too, NAME being a variable of
  // the environment. A naming whose patterns hold one percent sign each
  // (their number fields) encloses only its comma between them, and a
  // comma is in the name of no variable that Windows or a program sets: it
  // reaches the program as it is. PowerShell gives a percent sign no
  // meaning in a string.
  const std::string word = "--from=" + naming.text;
  if (std::count(word.begin(), word.end(), '%') != 2) {
    return std::nullopt;
  }
  std::string without_percent = word;
  std::erase(without_percent, '%');
  if (!quote_for_shell(without_percent, family)) {
    return std::nullopt;
  }
  return " \"" + word + "\"";
}

std::string naming_left_out(const SourceNaming& naming, ShellFamily family) {
  if (naming_option_for_shell(naming, family)) {
    return "";
  }
  return "no quoting of the naming " + quoted(naming.text) + " is safe to paste into " +
         (family == ShellFamily::kWindows ? "cmd or PowerShell" : "sh") +
         ", so add --from with it to these by hand";
}

}  // namespace pairconv
