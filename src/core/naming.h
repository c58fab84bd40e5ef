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
// the data names' prefixes are written once, and each pair writes only
// its number and the suffixes.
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
  // 20 digits of the largest pair number, the dots, the suffix and the NUL.
  static constexpr std::size_t kConvertedCapacity = 32;
  const SourceNaming& naming_;
  char data_input_[kLongestName + 1] = {};
  char data_answer_[kLongestName + 1] = {};
  char converted_input_[kConvertedCapacity] = {};
  char converted_answer_[kConvertedCapacity] = {};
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
