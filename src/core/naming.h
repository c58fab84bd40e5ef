// The naming scheme of a set of test data: for pair n, the data names (n.in
// and n.ans, or those --from gives: see source_naming.h), and the converted
// names .n.in and .n.out. A conversion moves each file from its data name
// to its converted one; an undo moves it back. The pass, the counting and
// the messages all take their names from here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "source_naming.h"

namespace pairconv {

enum class Direction {
  kConvert,  // n.in -> .n.in, n.ans -> .n.out
  kUndo,     // .n.in -> n.in, .n.out -> n.ans
};

// Which file of a pair.
enum class Role { kInput, kAnswer };

// The four names a file of a pair can have, as flags.
enum class PairFile : std::uint8_t {
  kDataInput = 1,        // n.in
  kDataAnswer = 2,       // n.ans
  kConvertedInput = 4,   // .n.in
  kConvertedAnswer = 8,  // .n.out
};

// The name a file of `role` has before a pass in `direction`, and after it.
PairFile source_file(Direction direction, Role role);
PairFile target_file(Direction direction, Role role);

// The role of a file by its name.
Role role_of(PairFile file);

// The four names of one pair, formatted into fixed buffers that are reused
// from pair to pair, so the pass allocates nothing however long it runs:
// each name's prefix is written once, and the next pair's number is the
// last one's counted up in place, its suffix written again only when the
// number outgrows its digits (at 10, 100, ...; for %02d at 100), so that a
// pair mostly costs a digit or two of each name.
class PairNames {
 public:
  explicit PairNames(std::int64_t pair = 1, const SourceNaming& naming = default_naming());
  PairNames(const PairNames&) = delete;
  PairNames& operator=(const PairNames&) = delete;

  void set_pair(std::int64_t pair);

  [[nodiscard]] const char* name(PairFile file) const;
  [[nodiscard]] const char* source(Direction direction, Role role) const {
    return name(source_file(direction, role));
  }
  [[nodiscard]] const char* target(Direction direction, Role role) const {
    return name(target_file(direction, role));
  }

 private:
  // One of the names: the prefix, the number in at least `width` digits,
  // the suffix and a NUL.
  struct Name {
    char text[kLongestName + 1] = {};
    std::size_t prefix = 0;
    std::string_view suffix;
    std::size_t width = 1;
    std::size_t field = 0;  // the number's length as last written; 0 before

    void write(const char* digits, std::size_t length);
    // Counts the number up by one in its digits; false when it would need
    // one more digit, the digits then being left all zeros.
    bool count_up();
  };
  std::int64_t pair_ = 0;  // whose names these are; 0 before the first
  // In the order of PairFile's flags: data input, data answer, converted
  // input, converted answer.
  Name names_[4];
};

// A name of the scheme, read back: its pair number and which name it is.
struct NumberedFile {
  std::int64_t pair = 0;
  PairFile file = PairFile::kDataInput;

  // Its place in a pass: input before answer, pair n before pair n + 1.
  [[nodiscard]] std::int64_t pass_position() const {
    return pair * 2 + (role_of(file) == Role::kInput ? 0 : 1);
  }
  [[nodiscard]] std::string name(const SourceNaming& naming = default_naming()) const {
    return PairNames(pair, naming).name(file);
  }
};

// Reads `name` as the pass writes names: the converted ones in plain
// decimal from 1, no sign, no leading zeros, and the data ones as `naming`
// writes them; nothing when it is not a name of the scheme. With
// `ignoring_case`, letters may be in either case.
std::optional<NumberedFile> parse_numbered(std::string_view name,
                                           const SourceNaming& naming = default_naming(),
                                           bool ignoring_case = false);

}  // namespace pairconv
