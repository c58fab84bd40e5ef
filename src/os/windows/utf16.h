// UTF-8, as the rest of pairconv holds text, to and from the UTF-16 of the
// Windows calls. Malformed UTF-8 becomes U+FFFD, so a bad byte in a name
// cannot lose the rest of it.
#pragma once

#include <string>
#include <string_view>

namespace pairconv {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

}  // namespace pairconv
