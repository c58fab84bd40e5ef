/*
 * Counts the complete pairs in two listings of the directory: the first only sizes a compact set
 * of flags, the second parses each name and records the counted ones there. The flags are then
 * walked from pair 1 up to the first gap, and what lies past the gap is searched for the earliest
 * stray. For files numbered too high for the flags, and for those under the other naming, a
 * running earliest in pass order is kept, which needs no memory per file.
 */
#include "auto_count.h"

#include <charconv>
#include <optional>
#include <vector>

namespace pairconv {

namespace {

struct NumberedFile {
  std::int64_t pair = 0;
  PairFile file = PairFile::kDataInput;
};

// The leading dot decides which answer suffix is accepted: `7.ans` and `.7.out` are both pair 7,
// while `.7.ans` and `7.out` are not numbered files.
std::optional<NumberedFile> parse_numbered(std::string_view name) {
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
  // A first digit of 1 to 9 shuts out signs, pair 0 and leading zeros, so `07.in` is not taken for
  // pair 7.
  if (name.empty() || name.front() < '1' || name.front() > '9') {
    return std::nullopt;
  }
  // A number above the range of int fails to parse, so its name counts as not numbered. This also
  // lets the final count be narrowed to int without loss.
  int pair = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pair);
  if (error != std::errc{} || end != name.data() + name.size()) {
    return std::nullopt;
  }
  numbered.pair = pair;
  return numbered;
}

bool is_input(PairFile file) {
  return file == PairFile::kDataInput || file == PairFile::kConvertedInput;
}

// A file's place in the pass: input before answer, pair n before pair n + 1.
std::int64_t pass_position(const NumberedFile& numbered) {
  // Pair 3 gives 6 for its input and 7 for its answer, and pair 4 starts at 8. Both names of one
  // input share a position.
  return numbered.pair * 2 + (is_input(numbered.file) ? 0 : 1);
}

std::string name_of(const NumberedFile& numbered) {
  const PairNames names(numbered.pair);
  switch (numbered.file) {
    case PairFile::kDataInput:
      return names.data_input();
    case PairFile::kDataAnswer:
      return names.data_answer();
    case PairFile::kConvertedInput:
      return names.converted_input();
    case PairFile::kConvertedAnswer:
      return names.converted_answer();
  }
  return {};
}

// The earliest file in pass order of those offered.
class Earliest {
 public:
  void offer(const NumberedFile& numbered) {
    // Strictly less, so of two files at the same position the one offered first stays.
    if (!found_ || pass_position(numbered) < pass_position(earliest_)) {
      earliest_ = numbered;
      found_ = true;
    }
  }
  [[nodiscard]] std::string name() const { return found_ ? name_of(earliest_) : ""; }

 private:
  NumberedFile earliest_;
  bool found_ = false;
};

// Four flags per pair number, two pair numbers a byte.
class PairFlags {
 public:
  explicit PairFlags(std::int64_t last_pair)
      : last_pair_(last_pair), bytes_(static_cast<std::size_t>(last_pair / 2 + 1), 0) {}

  [[nodiscard]] std::int64_t last_pair() const { return last_pair_; }

  void set(const NumberedFile& numbered) {
    // The PairFile values are single bits up to 8, so the four names of a pair fit in half a byte:
    // `5.ans` (2) sets 0x20 in byte 2. The pair must not exceed last_pair(), which is not checked
    // here.
    bytes_[index(numbered.pair)] |=
        static_cast<std::uint8_t>(static_cast<unsigned>(numbered.file) << shift(numbered.pair));
  }
  [[nodiscard]] bool has(std::int64_t pair, PairFile file) const {
    return ((bytes_[index(pair)] >> shift(pair)) & static_cast<unsigned>(file)) != 0;
  }

 private:
  static std::size_t index(std::int64_t pair) { return static_cast<std::size_t>(pair / 2); }
  static unsigned shift(std::int64_t pair) { return pair % 2 == 0 ? 0 : 4; }

  std::int64_t last_pair_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

SysError count_present_pairs(Direction direction, bool resume,
                             const DirectoryLister& list_directory,
                             const CaseCheck& same_file_ignoring_case, PresentPairs& result) {
  const bool convert = direction == Direction::kConvert;
  const PairFile source_input = convert ? PairFile::kDataInput : PairFile::kConvertedInput;
  const PairFile source_answer = convert ? PairFile::kDataAnswer : PairFile::kConvertedAnswer;
  const PairFile target_input = convert ? PairFile::kConvertedInput : PairFile::kDataInput;
  const PairFile target_answer = convert ? PairFile::kConvertedAnswer : PairFile::kDataAnswer;
  const auto counts = [&](PairFile file) {
    return resume || file == source_input || file == source_answer;
  };

  // A first look only counts the entries, to size the flags: k complete
  // pairs take at least 2k entries.
  std::int64_t entries = 0;
  if (const SysError error = list_directory([&](std::string_view) { ++entries; }); error != 0) {
    return error;
  }
  // One more than the longest possible run, so the pair that ends it has flags too: 4 entries hold
  // at most 2 complete pairs and get flags up to pair 3.
  PairFlags flags(entries / 2 + 1);
  Earliest beyond_flags;  // numbered files too high to be in the complete run
  Earliest other_naming;
  std::string folded;
  const SysError error = list_directory([&](std::string_view name) {
    std::optional<NumberedFile> numbered = parse_numbered(name);
    if (!numbered) {
      folded.assign(name);
      bool changed = false;
      for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
          c = static_cast<char>(c - 'A' + 'a');
          changed = true;
        }
      }
      // The file check comes last, so it is asked only about names whose folded form is numbered:
      // `1.IN` counts only where `1.in` reaches the same file.
      if (!changed || !(numbered = parse_numbered(folded)) ||
          !same_file_ignoring_case(name, folded)) {
        return;
      }
    }
    // Offered before the test below, so such a file is reported even without `resume`, when it is
    // not counted.
    if (numbered->file == target_input || numbered->file == target_answer) {
      other_naming.offer(*numbered);
    }
    if (!counts(numbered->file)) {
      return;
    }
    if (numbered->pair > flags.last_pair()) {
      beyond_flags.offer(*numbered);
    } else {
      flags.set(*numbered);
    }
  });
  if (error != 0) {
    return error;
  }

  const auto has_input = [&](std::int64_t pair) {
    return flags.has(pair, source_input) || (resume && flags.has(pair, target_input));
  };
  const auto has_answer = [&](std::int64_t pair) {
    return flags.has(pair, source_answer) || (resume && flags.has(pair, target_answer));
  };
  std::int64_t count = 0;
  // The bound comes first because the flags are read unchecked; a directory that grew between the
  // two listings can reach it.
  while (count + 1 <= flags.last_pair() && has_input(count + 1) && has_answer(count + 1)) {
    ++count;
  }
  result.count = static_cast<int>(count);
  result.lacks_input = count + 1 > flags.last_pair() || !has_input(count + 1);
  result.other_naming = other_naming.name();

  // The first counted file past the complete run, the source name first.
  Earliest stray = beyond_flags;
  for (std::int64_t pair = count + 1; pair <= flags.last_pair(); ++pair) {
    for (const PairFile file : {source_input, target_input, source_answer, target_answer}) {
      if (counts(file) && flags.has(pair, file)) {
        stray.offer({pair, file});
      }
    }
  }
  result.stray = stray.name();
  // Converting with 1.in, 1.ans and 2.in present gives count 1 and the stray 2.in, with
  // lacks_input false because it is the answer that pair 2 lacks.
  if (!result.stray.empty()) {
    result.status = PresentPairs::Status::kStray;
  } else {
    result.status = count == 0 ? PresentPairs::Status::kNoPairs : PresentPairs::Status::kOk;
  }
  return 0;
}

}  // namespace pairconv
