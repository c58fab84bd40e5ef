#include "auto_count.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace pairconv {

namespace {

// Which file of a pair a name is, as a sort key: 2n for the input file and
// 2n + 1 for the answer file, the order in which the pass takes them.
std::optional<std::int64_t> source_key(Direction direction, std::string_view name) {
  if (direction == Direction::kUndo) {
    if (!name.starts_with('.')) {
      return std::nullopt;
    }
    name.remove_prefix(1);
  }
  const std::string_view input_suffix = ".in";
  const std::string_view answer_suffix = direction == Direction::kConvert ? ".ans" : ".out";
  int role = 0;
  if (name.ends_with(input_suffix)) {
    name.remove_suffix(input_suffix.size());
  } else if (name.ends_with(answer_suffix)) {
    name.remove_suffix(answer_suffix.size());
    role = 1;
  } else {
    return std::nullopt;
  }
  if (name.empty() || name.front() < '1' || name.front() > '9') {
    return std::nullopt;
  }
  int pair = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pair);
  if (error != std::errc{} || end != name.data() + name.size()) {
    return std::nullopt;
  }
  return std::int64_t{pair} * 2 + role;
}

std::string name_of_key(Direction direction, std::int64_t key) {
  const PairNames names(key / 2);
  const bool input = key % 2 == 0;
  if (direction == Direction::kConvert) {
    return input ? names.data_input() : names.data_answer();
  }
  return input ? names.converted_input() : names.converted_answer();
}

}  // namespace

SysError count_present_pairs(Direction direction, const DirectoryLister& list_directory,
                             PresentPairs& result) {
  std::vector<std::int64_t> keys;
  const SysError error = list_directory([&](std::string_view name) {
    if (const auto key = source_key(direction, name)) {
      keys.push_back(*key);
    }
  });
  if (error != 0) {
    return error;
  }
  std::sort(keys.begin(), keys.end());
  // The complete run is keys 2, 3, 4, ... with no gap; names are unique, so
  // the first key out of step ends it.
  std::size_t in_step = 0;
  while (in_step < keys.size() && keys[in_step] == static_cast<std::int64_t>(in_step) + 2) {
    ++in_step;
  }
  result.count = static_cast<int>(in_step / 2);
  // An odd run ends in an input file whose answer file is missing.
  const std::size_t first_beyond = in_step - in_step % 2;
  if (first_beyond < keys.size()) {
    result.status = PresentPairs::Status::kStray;
    result.stray = name_of_key(direction, keys[first_beyond]);
  } else {
    result.status = result.count == 0 ? PresentPairs::Status::kNoPairs : PresentPairs::Status::kOk;
    result.stray.clear();
  }
  return 0;
}

}  // namespace pairconv
