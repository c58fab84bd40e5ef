#include "naming.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace pairconv {

namespace {

// Writes prefix, digits and suffix into `out` as a C string.
void compose(char* out, std::string_view prefix, std::string_view digits, std::string_view suffix) {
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

PairNames::PairNames(std::int64_t pair, const SourceNaming& naming) : naming_(naming) {
  std::copy(naming.input.prefix.begin(), naming.input.prefix.end(), data_input_);
  std::copy(naming.answer.prefix.begin(), naming.answer.prefix.end(), data_answer_);
  converted_input_[0] = '.';
  converted_answer_[0] = '.';
  set_pair(pair);
}

void PairNames::set_pair(std::int64_t pair) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, pair);
  const std::string_view number(digits, static_cast<std::size_t>(result.ptr - digits));
  const auto data_name = [&](char* out, const NamePattern& pattern) {
    out += pattern.prefix.size();
    if (number.size() < static_cast<std::size_t>(pattern.width)) {
      out = std::fill_n(out, pattern.width - static_cast<int>(number.size()), '0');
    }
    compose(out, "", number, pattern.suffix);
  };
  data_name(data_input_, naming_.input);
  data_name(data_answer_, naming_.answer);
  compose(converted_input_ + 1, "", number, ".in");
  compose(converted_answer_ + 1, "", number, ".out");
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

std::optional<NumberedFile> parse_numbered(std::string_view name, const SourceNaming& naming,
                                           bool ignoring_case) {
  static const NamePattern converted_input{".", ".in", 1};
  static const NamePattern converted_answer{".", ".out", 1};
  // No data name has a converted name's shape (parse_source_naming refuses
  // such a pattern), so at most one of these reads a name.
  const std::pair<const NamePattern&, PairFile> patterns[] = {
      {converted_input, PairFile::kConvertedInput},
      {converted_answer, PairFile::kConvertedAnswer},
      {naming.input, PairFile::kDataInput},
      {naming.answer, PairFile::kDataAnswer},
  };
  for (const auto& [pattern, file] : patterns) {
    if (const std::optional<int> pair = pattern.read(name, ignoring_case)) {
      return NumberedFile{.pair = *pair, .file = file};
    }
  }
  return std::nullopt;
}

}  // namespace pairconv
