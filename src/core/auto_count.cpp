#include "auto_count.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <vector>

#include "wording.h"

namespace pairconv {

namespace {

// The earliest file in pass order of those offered.
class Earliest {
 public:
  explicit Earliest(const SourceNaming& naming) : naming_(&naming) {}

  void offer(const NumberedFile& numbered) {
    if (!found_ || numbered.pass_position() < earliest_.pass_position()) {
      earliest_ = numbered;
      found_ = true;
    }
  }
  [[nodiscard]] std::string name() const { return found_ ? earliest_.name(*naming_) : ""; }

 private:
  const SourceNaming* naming_;
  NumberedFile earliest_;
  bool found_ = false;
};

// Four flags per pair number, two pair numbers a byte.
class PairFlags {
 public:
  // Pair 0 has a place too, which keeps the index a plain division: a last pair of 4 takes 3
  // bytes, and pair 5 would be the high half of byte 2.
  explicit PairFlags(std::int64_t last_pair)
      : last_pair_(last_pair), bytes_(static_cast<std::size_t>(last_pair / 2 + 1), 0) {}

  [[nodiscard]] std::int64_t last_pair() const { return last_pair_; }

  // The pair must not exceed last_pair(), since neither this nor has() checks it. Flags are or-ed
  // in, so a file met twice changes nothing and the neighbouring pair in the byte is kept.
  void set(const NumberedFile& numbered) {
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

SysError count_present_pairs(Direction direction, bool resume, Disk& disk, PresentPairs& result,
                             const SourceNaming& naming) {
  const PairFile source_input = source_file(direction, Role::kInput);
  const PairFile source_answer = source_file(direction, Role::kAnswer);
  const PairFile target_input = target_file(direction, Role::kInput);
  const PairFile target_answer = target_file(direction, Role::kAnswer);
  // Whether the file listed as `listed` is the one `exact` names too.
  const auto same_file_ignoring_case = [&](std::string_view listed, const std::string& exact) {
    FileIdentity listed_identity;
    FileIdentity exact_identity;
    return disk.identify(std::string(listed).c_str(), listed_identity) == 0 &&
           disk.identify(exact.c_str(), exact_identity) == 0 && listed_identity == exact_identity;
  };
  const auto counts = [&](PairFile file) {
    return resume || file == source_input || file == source_answer;
  };

  // A first look only counts the entries, to size the flags: k complete
  // pairs take at least 2k entries.
  std::int64_t entries = 0;
  if (const SysError error = disk.list_directory([&](std::string_view) { ++entries; });
      error != 0) {
    return error;
  }
  PairFlags flags(entries / 2 + 1);
  Earliest beyond_flags(naming);  // numbered files too high to be in the complete run
  Earliest other_naming(naming);
  const SysError error = disk.list_directory([&](std::string_view name) {
    std::optional<NumberedFile> numbered = parse_numbered(name, naming);
    if (!numbered) {
      // In other letter case it counts where it reaches the file of its
      // exact name, as on a filesystem that ignores case.
      numbered = parse_numbered(name, naming, true);
      if (!numbered || !same_file_ignoring_case(name, numbered->name(naming))) {
        return;
      }
    }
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
  if (!result.stray.empty()) {
    result.status = PresentPairs::Status::kStray;
  } else {
    result.status = count == 0 ? PresentPairs::Status::kNoPairs : PresentPairs::Status::kOk;
  }
  return 0;
}

std::string refusal_message(const PresentPairs& present, Direction direction, bool resume,
                            const std::function<std::string(std::string_view)>& quoted,
                            const SourceNaming& naming, bool manifest_present) {
  const PairNames next(std::int64_t{present.count} + 1, naming);
  const Role lacking_role = present.lacks_input ? Role::kInput : Role::kAnswer;
  const std::string source = quoted(next.source(direction, lacking_role));
  const std::string lacking = resume
                                  ? "neither " + source + " nor " +
                                        quoted(next.target(direction, lacking_role)) + " is present"
                                  : source + " is missing";
  std::string message;
  if (present.status == PresentPairs::Status::kNoPairs) {
    message = "no pairs to count: " + lacking;
  } else if (present.count == 0) {
    message = "cannot count pairs: " + lacking + ", but " + quoted(present.stray) + " is present";
  } else {
    // The count that takes the complete pairs alone is the way on.
    const std::string count = std::to_string(present.count);
    message = "cannot count pairs: pairs 1 to " + count + " are complete, but " +
              quoted(present.stray) + " lies beyond them (--count=" + count +
              (direction == Direction::kConvert ? " converts" : " undoes") + " pairs 1 to " +
              count + " and leaves it)";
  }
  if (!resume && !present.other_naming.empty()) {
    // Nothing is left of the run in the other direction when a set holds
    // none of these names: it finished, and --resume would find nothing to
    // go on with.
    const bool finished = present.status == PresentPairs::Status::kNoPairs &&
                          manifest_present == (direction == Direction::kConvert);
    if (direction == Direction::kConvert) {
      message += "; " + quoted(present.other_naming) +
                 (finished ? " is converted already, and .info says how many: the set is done"
                           : " is converted already (to finish an interrupted run, add --resume)");
    } else {
      message += "; " + quoted(present.other_naming) +
                 (finished ? " is not converted, and no .info is left: there is nothing to undo"
                           : " is not converted (to go on from an interrupted run, add --resume)");
    }
  }
  return message;
}

namespace {

// The trailing run of digits of `stem`.
std::string_view trailing_digits(std::string_view stem) {
  std::size_t start = stem.size();
  while (start > 0 && stem[start - 1] >= '0' && stem[start - 1] <= '9') {
    --start;
  }
  return stem.substr(start);
}

// Whether `digits` is pair 1 written in some width: 1, 01, 001...
bool is_one(std::string_view digits) {
  return !digits.empty() && digits.back() == '1' &&
         digits.find_first_not_of('0') == digits.size() - 1;
}

// `text` as a pattern's literal part: a percent sign doubled.
std::string literal(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    escaped += c == '%' ? "%%" : std::string(1, c);
  }
  return escaped;
}

}  // namespace

std::vector<NamingPresent> common_namings_present(Disk& disk, const SourceNaming& in_use) {
  // The names that could be pair 1 of a common naming: few in any folder.
  std::set<std::string, std::less<>> first_names;
  if (disk.list_directory([&](std::string_view name) {
        for (const std::string_view suffix : {".in", ".ans", ".out", ".IN", ".ANS", ".OUT"}) {
          if (name.ends_with(suffix) &&
              is_one(trailing_digits(name.substr(0, name.size() - suffix.size())))) {
            first_names.emplace(name);
          }
        }
      }) != 0) {
    return {};
  }
  // Each candidate is counted by reading the directory: a folder of many
  // look-alikes costs a few readings, not one a name.
  constexpr std::size_t kMostCandidates = 4;
  std::vector<NamingPresent> found;
  std::size_t candidates = 0;
  for (const std::string& name : first_names) {
    // A set copied from a system that ignores letter case may be named in
    // capitals, answers alike.
    const bool capitals = name.ends_with(".IN");
    if (!capitals && !name.ends_with(".in")) {
      continue;
    }
    const std::string_view stem = std::string_view(name).substr(0, name.size() - 3);
    const std::string_view digits = trailing_digits(stem);
    // The part before the comma, and the answer's without its suffix.
    std::string pattern = literal(stem.substr(0, stem.size() - digits.size()));
    pattern += digits.size() == 1 ? "%d" : "%0" + std::to_string(digits.size()) + "d";
    constexpr std::array<std::string_view, 2> kAnswers{".ans", ".out"};
    constexpr std::array<std::string_view, 2> kAnswersInCapitals{".ANS", ".OUT"};
    for (const std::string_view answer : capitals ? kAnswersInCapitals : kAnswers) {
      if (first_names.find(std::string(stem) + std::string(answer)) == first_names.end() ||
          candidates == kMostCandidates) {
        continue;
      }
      std::string error;
      std::string text = pattern;
      text += capitals ? ".IN," : ".in,";
      text += pattern;
      text += answer;
      std::optional<SourceNaming> naming = parse_source_naming(text, kPosixConventions, error);
      if (!naming || (naming->input == in_use.input && naming->answer == in_use.answer)) {
        continue;
      }
      ++candidates;
      PresentPairs present;
      if (count_present_pairs(Direction::kConvert, false, disk, present, *naming) == 0 &&
          present.count > 0) {
        found.push_back({.naming = std::move(*naming),
                         .count = present.count,
                         .whole = present.status == PresentPairs::Status::kOk});
      }
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const NamingPresent& a, const NamingPresent& b) {
    return a.whole != b.whole ? a.whole : a.count > b.count;
  });
  return found;
}

std::string naming_hint(const std::vector<NamingPresent>& present, ShellFamily family,
                        const std::function<std::string(std::string_view)>& quoted) {
  std::string hint;
  for (const NamingPresent& other : present) {
    const std::optional<std::string> option = naming_option_for_shell(other.naming, family);
    if (!option) {
      continue;
    }
    const PairNames first(1, other.naming);
    const std::string pairs =
        other.count == 1 ? "its pair" : "its " + with_thousands(other.count) + " pairs";
    hint += hint.empty() ? "" : "; or ";
    hint += quoted(first.name(PairFile::kDataInput)) + " and " +
            quoted(first.name(PairFile::kDataAnswer));
    hint +=
        other.naming.is_default()
            ? " begin a set of the usual naming: to convert " + pairs + ", leave out --from"
            : " begin a set named otherwise: to convert " + pairs + ", add " + option->substr(1);
  }
  return hint;
}

}  // namespace pairconv
