// The pieces every message is made of: names quoted, paths joined as the
// user gave them, numbers grouped for people.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pairconv {

// `name` in `directory` as the user gave it: joined with the system's
// `separator`, unless the directory ends in a separator already.
std::string joined_path(std::string_view directory, std::string_view name,
                        std::string_view separator);

// `text` quoted the way messages name a file or directory, as a shell would
// read it back: in single quotes, in double quotes when it holds an
// apostrophe and nothing special to them, and on one line whatever it holds.
std::string quoted(std::string_view text);

// `number` with its thousands separated by commas: 1,234,567.
std::string with_thousands(std::int64_t number);

}  // namespace pairconv
