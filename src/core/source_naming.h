// The names a set of test data has before it is converted (and after an
// undo), as --from gives them: a printf-style pattern for the input file and
// one for the answer file, each holding one number field, %d or %0Nd. The
// converted names do not change: .N.in and .N.out, N in plain decimal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conventions.h"

namespace pairconv {

// The longest file name the filesystems pairconv runs on take (NAME_MAX,
// and 255 UTF-16 units on Windows): a pattern whose names could be longer
// names no file, and is refused, so that every name fits a fixed buffer.
inline constexpr std::size_t kLongestName = 255;

// The most digits a pair number has (2147483647).
inline constexpr int kMostPairDigits = 10;

// One file's names: `prefix`, the pair number in at least `width` digits
// (zeros in front, as printf's %0Nd writes it; width 1 is plain %d), then
// `suffix`.
struct NamePattern {
  std::string prefix;
  std::string suffix;
  int width = 1;

  // The name of pair `pair` (from 1).
  [[nodiscard]] std::string name(std::int64_t pair) const;
  // The pair whose name `name` is, in exactly the form name() gives it:
  // "1.in" is no name of %02d.in, nor is "001.in"; with `ignoring_case`
  // the letters of prefix and suffix may be in either case.
  [[nodiscard]] std::optional<int> read(std::string_view name, bool ignoring_case = false) const;

  bool operator==(const NamePattern&) const = default;
};

// Writes the digits of `pair`, at least `width` of them, at `out`; returns
// the end. Room for max(width, kMostPairDigits) characters is needed.
char* write_pair_number(std::int64_t pair, int width, char* out);

struct SourceNaming {
  NamePattern input{"", ".in", 1};
  NamePattern answer{"", ".ans", 1};
  // As the user gave it to --from, to be repeated in printed commands;
  // empty for the default naming.
  std::string text;

  // Whether this is the naming pairconv takes without --from.
  [[nodiscard]] bool is_default() const {
    return input == NamePattern{"", ".in", 1} && answer == NamePattern{"", ".ans", 1};
  }
};

// The naming without --from: n.in and n.ans.
const SourceNaming& default_naming();

// Reads the argument of --from ("IN,ANS"); nothing, with `error` saying why
// in one line, when it is refused: a pattern that could name a file outside
// the directory (a '/', and under Windows' `conventions` a '\' or ':'), a
// converted name (.N.in, .N.out), the manifest or its temporary files, or
// one file for both roles; a number field missing or repeated; a
// conversion other than %d and %0Nd (%% is a literal percent).
std::optional<SourceNaming> parse_source_naming(std::string_view text,
                                                const Conventions& conventions, std::string& error);

// The option that gives `naming` to a printed command, as the shells of
// `family` read it back: " --from=..." (nothing for the default naming).
// Nothing when no quoting is safe to paste there.
std::optional<std::string> naming_option_for_shell(const SourceNaming& naming, ShellFamily family);

// What a printed way out says where naming_option_for_shell gives nothing:
// that the user adds the option by hand; empty where it gives the option.
std::string naming_left_out(const SourceNaming& naming, ShellFamily family);

}  // namespace pairconv
