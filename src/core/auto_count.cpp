/*
 * Finds how many pairs from 1 upward are complete by listing the directory twice: once to count
 * its entries, which sizes a table of flags, and once to set a flag for each numbered file that
 * counts. The table is then walked from pair 1 to the first gap, and a counted file past that gap
 * becomes the stray that makes the count a refusal. The refusal text is built from the filled
 * result alone, so it needs the same direction and resume setting as the count did.
 */
#include "auto_count.h"

#include <optional>
#include <vector>

namespace pairconv {

namespace {

// The earliest file in pass order of those offered.
class Earliest {
 public:
  void offer(const NumberedFile& numbered) {
    // Strictly less, so of two files at an equal position the one offered first stays.
    if (!found_ || numbered.pass_position() < earliest_.pass_position()) {
      earliest_ = numbered;
      found_ = true;
    }
  }
  [[nodiscard]] std::string name() const { return found_ ? earliest_.name() : ""; }

 private:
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

SysError count_present_pairs(Direction direction, bool resume, Disk& disk, PresentPairs& result) {
  const PairFile source_input = source_file(direction, Role::kInput);
  const PairFile source_answer = source_file(direction, Role::kAnswer);
  const PairFile target_input = target_file(direction, Role::kInput);
  const PairFile target_answer = target_file(direction, Role::kAnswer);
  // Whether the file listed as `listed` is the one `folded` names too.
  const auto same_file_ignoring_case = [&](std::string_view listed, const std::string& folded) {
    FileIdentity listed_identity;
    FileIdentity folded_identity;
    return disk.identify(std::string(listed).c_str(), listed_identity) == 0 &&
           disk.identify(folded.c_str(), folded_identity) == 0 &&
           listed_identity == folded_identity;
  };
  const auto counts = [&](PairFile file) {
    return resume || file == source_input || file == source_answer;
  };

  // A first look only counts the entries, to size the flags: k complete
  // pairs take at least 2k entries.
  std::int64_t entries = 0;
  if (const SysError error = disk.list_directory([&](std::string_view) { ++entries; });
      error != 0) {
    // Either listing failing returns before `result` is touched.
    return error;
  }
  // One pair more than the entries could complete, so the pair after the run normally has flags as
  // well: 7 entries give a last pair of 4, though at most 3 can be complete.
  PairFlags flags(entries / 2 + 1);
  Earliest beyond_flags;  // numbered files too high to be in the complete run
  Earliest other_naming;
  std::string folded;
  const SysError error = disk.list_directory([&](std::string_view name) {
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
      // On a filesystem that tells case apart, the lower-case name is absent or usually another
      // file, and the listed one is then passed over as unnumbered.
      if (!changed || !(numbered = parse_numbered(folded)) ||
          !same_file_ignoring_case(name, folded)) {
        return;
      }
    }
    // Noted before the filter below, which without `resume` drops these very names.
    if (numbered->file == target_input || numbered->file == target_answer) {
      other_naming.offer(*numbered);
    }
    if (!counts(numbered->file)) {
      return;
    }
    // Keeps a huge number in a name, or files added since the first listing, from writing outside
    // the table.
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
  // The bound is tested first because files added between the listings can fill every pair, and
  // with a last pair of 3 the flags of pair 4 would lie past the 2 bytes held.
  while (count + 1 <= flags.last_pair() && has_input(count + 1) && has_answer(count + 1)) {
    ++count;
  }
  result.count = static_cast<int>(count);
  result.lacks_input = count + 1 > flags.last_pair() || !has_input(count + 1);
  result.other_naming = other_naming.name();

  // The first counted file past the complete run, the source name first.
  Earliest stray = beyond_flags;
  // Starts at the incomplete pair itself, so half a pair is a stray too: 1.in, 1.ans and 2.in give
  // a count of 1 with 2.in as the stray.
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
                            const std::function<std::string(std::string_view)>& quoted) {
  // Widened before the addition, so that the largest int cannot overflow.
  const PairNames next(std::int64_t{present.count} + 1);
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
    message = "cannot count pairs: pairs 1 to " + std::to_string(present.count) +
              " are complete, but " + quoted(present.stray) + " lies beyond them";
  }
  // With `resume` both namings count already, so advice to add it would be pointless.
  if (!resume && !present.other_naming.empty()) {
    message += "; " + quoted(present.other_naming) +
               (direction == Direction::kConvert
                    ? " is converted already (to finish an interrupted run, add --resume)"
                    : " is not converted (to go on from an interrupted run, add --resume)");
  }
  return message;
}

}  // namespace pairconv
