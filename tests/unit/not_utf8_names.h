// Directory names that are not UTF-8, shared by the tests of how the way
// out of an interruption quotes them.
#pragma once

#include <optional>
#include <string>

namespace pairconv::testing {

// Names that are not UTF-8, which a UTF-8 terminal would show and copy as
// U+FFFD, and the printable ASCII they are printed in.
inline const struct {
  const char* word;
  std::optional<std::string> quoted;
} kNotUtf8[] = {
    {"caf\xE9", R"q("$(printf 'caf\351')")q"},  // Latin-1
    {"50% it's a\\b\xE9", R"q("$(printf '50%% it\047s a\\b\351')")q"},
    {"\xE9"
     "1\nx\"`$(y)\x7F",
     R"q("$(printf '\3511\012x"`$(y)\177')")q"},
    {"caf\xC3\xA9 \xC3", R"q("$(printf 'caf\303\251 \303')")q"},  // é, then half of one
    {"\xC0\xAF", R"q("$(printf '\300\257')")q"},                  // an overlong /
    {"\xED\xA0\x80", R"q("$(printf '\355\240\200')")q"},          // a surrogate
    {"\xF4\x90\x80\x80", R"q("$(printf '\364\220\200\200')")q"},  // beyond U+10FFFF
    // $(...) drops trailing line breaks, so no such form keeps them.
    {"caf\xE9\n", std::nullopt},
};

}  // namespace pairconv::testing
