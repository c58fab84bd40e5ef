#include "naming.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace pairconv {

namespace {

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

PairNames::PairNames(std::int64_t pair, const SourceNaming& naming) {
  const NamePattern converted_input{".", ".in", 1};
  const NamePattern converted_answer{".", ".out", 1};
  const NamePattern* patterns[] = {&naming.input, &naming.answer, &converted_input,
                                   &converted_answer};
  for (std::size_t index = 0; index < std::size(names_); ++index) {
    Name& each = names_[index];
    const NamePattern& pattern = *patterns[index];
    std::copy(pattern.prefix.begin(), pattern.prefix.end(), each.text);
    each.prefix = pattern.prefix.size();
    // The converted suffixes are literals; the data ones live in `naming`,
    // which outlives the names.
    each.suffix = index == 2 ? ".in" : index == 3 ? ".out" : std::string_view(pattern.suffix);
    each.width = static_cast<std::size_t>(pattern.width);
  }
  set_pair(pair);
}

void PairNames::Name::write(const char* digits, std::size_t length) {
  const std::size_t number = std::max(length, width);
  char* out = std::fill_n(text + prefix, number - length, '0');
  out = std::copy(digits, digits + length, out);
  if (number != field) {
    out = std::copy(suffix.begin(), suffix.end(), out);
    *out = '\0';
    field = number;
  }
}

bool PairNames::Name::count_up() {
  char* const first = text + prefix;
  for (char* digit = first + field; digit != first;) {
    --digit;
    if (*digit != '9') {
      ++*digit;
      return true;
    }
    *digit = '0';
  }
  return false;
}

void PairNames::set_pair(std::int64_t pair) {
  if (pair_ > 0 && pair == pair_ + 1) {
    bool counted = true;
    for (Name& each : names_) {
      counted = each.count_up() && counted;
    }
    if (counted) {
      pair_ = pair;
      return;
    }
  }
  pair_ = pair;
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, pair);
  const auto length = static_cast<std::size_t>(result.ptr - digits);
  for (Name& each : names_) {
    each.write(digits, length);
  }
}

const char* PairNames::name(PairFile file) const {
  switch (file) {
    case PairFile::kDataInput:
      return names_[0].text;
    case PairFile::kDataAnswer:
      return names_[1].text;
    case PairFile::kConvertedInput:
      return names_[2].text;
    case PairFile::kConvertedAnswer:
      return names_[3].text;
  }
  return names_[0].text;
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
