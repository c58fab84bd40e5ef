// The naming scheme of a set of test data: for pair n, the data names n.in
// and n.ans, and the converted names .n.in and .n.out. A conversion moves
// each file from its data name to its converted one; an undo moves it back.
// The pass, the counting and the messages all take their names from here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
// from pair to pair, so the pass allocates nothing however long it runs.
class PairNames {
 public:
  explicit PairNames(std::int64_t pair = 1) { set_pair(pair); }

  void set_pair(std::int64_t pair);

  [[nodiscard]] const char* name(PairFile file) const;
  [[nodiscard]] const char* source(Direction direction, Role role) const {
    return name(source_file(direction, role));
  }
  [[nodiscard]] const char* target(Direction direction, Role role) const {
    return name(target_file(direction, role));
  }

 private:
  // 20 digits of the largest pair number, the dot, the suffix and the NUL.
  static constexpr std::size_t kCapacity = 32;
  char data_input_[kCapacity] = {};
  char data_answer_[kCapacity] = {};
  char converted_input_[kCapacity] = {};
  char converted_answer_[kCapacity] = {};
};

// A name of the scheme, read back: its pair number and which name it is.
struct NumberedFile {
  std::int64_t pair = 0;
  PairFile file = PairFile::kDataInput;

  // Its place in a pass: input before answer, pair n before pair n + 1.
  [[nodiscard]] std::int64_t pass_position() const {
    return pair * 2 + (role_of(file) == Role::kInput ? 0 : 1);
  }
  [[nodiscard]] std::string name() const { return PairNames(pair).name(file); }
};

// Reads `name` as the pass writes names: plain decimal from 1, no sign, no
// leading zeros; nothing when it is not a name of the scheme.
std::optional<NumberedFile> parse_numbered(std::string_view name);

}  // namespace pairconv
