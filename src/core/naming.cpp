/*
 * Maps a file's role and the direction of a pass to a name, and reads such names back. A
 * conversion takes its source from the data names and its target from the converted ones, and an
 * undo swaps the two. PairNames formats a pair's names together, so a pointer it hands out shows
 * the new pair after the next set_pair.
 */
#include "naming.h"

#include <algorithm>
#include <charconv>

namespace pairconv {

namespace {

// Writes prefix, digits and suffix into `out` as a C string.
void compose(char* out, std::string_view prefix, std::string_view digits, std::string_view suffix) {
  // No bounds are checked: a 64-bit number takes at most 20 characters, so with dot, suffix and
  // NUL the longest name needs 26 of the 32 bytes.
  out = std::copy(prefix.begin(), prefix.end(), out);
  out = std::copy(digits.begin(), digits.end(), out);
  out = std::copy(suffix.begin(), suffix.end(), out);
  *out = '\0';
}

PairFile data_file(Role role) {
  return role == Role::kInput ? PairFile::kDataInput : PairFile::kDataAnswer;
}

PairFile converted_file(Role role) {
  return role == Role::kInput ? PairFile::kConvertedInput : PairFile::kConvertedAnswer;
}

}  // namespace

PairFile source_file(Direction direction, Role role) {
  return direction == Direction::kConvert ? data_file(role) : converted_file(role);
}

PairFile target_file(Direction direction, Role role) {
  return direction == Direction::kConvert ? converted_file(role) : data_file(role);
}

Role role_of(PairFile file) {
  return file == PairFile::kDataInput || file == PairFile::kConvertedInput ? Role::kInput
                                                                           : Role::kAnswer;
}

void PairNames::set_pair(std::int64_t pair) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, pair);
  const std::string_view number(digits, static_cast<std::size_t>(result.ptr - digits));
  compose(data_input_, "", number, ".in");
  compose(data_answer_, "", number, ".ans");
  compose(converted_input_, ".", number, ".in");
  compose(converted_answer_, ".", number, ".out");
}

const char* PairNames::name(PairFile file) const {
  switch (file) {
    case PairFile::kDataInput:
      return data_input_;
    case PairFile::kDataAnswer:
      return data_answer_;
    case PairFile::kConvertedInput:
      return converted_input_;
    case PairFile::kConvertedAnswer:
      return converted_answer_;
  }
  return data_input_;
}

std::optional<NumberedFile> parse_numbered(std::string_view name) {
  // The dot also settles which answer suffix counts: .3.out and 3.ans are names, 3.out and .3.ans
  // are not.
  const bool converted = name.starts_with('.');
  if (converted) {
    name.remove_prefix(1);
  }
  NumberedFile numbered;
  if (name.ends_with(".in")) {
    name.remove_suffix(3);
    numbered.file = converted ? PairFile::kConvertedInput : PairFile::kDataInput;
  } else if (converted && name.ends_with(".out")) {
    name.remove_suffix(4);
    numbered.file = PairFile::kConvertedAnswer;
  } else if (!converted && name.ends_with(".ans")) {
    name.remove_suffix(4);
    numbered.file = PairFile::kDataAnswer;
  } else {
    return std::nullopt;
  }
  // from_chars would take "-3" and "007", so the first character is checked to keep one spelling
  // for each number.
  if (name.empty() || name.front() < '1' || name.front() > '9') {
    return std::nullopt;
  }
  int pair = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pair);
  // Refuses trailing characters, as in 1x.in, and numbers above the range of int.
  if (error != std::errc{} || end != name.data() + name.size()) {
    return std::nullopt;
  }
  numbered.pair = pair;
  return numbered;
}

}  // namespace pairconv
