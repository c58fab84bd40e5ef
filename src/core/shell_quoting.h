// Quoting a word so that the user's shell reads it back as it was, for the
// commands the program prints: sh and its kin on POSIX, cmd and PowerShell
// on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "conventions.h"

namespace pairconv {

// `word` as every shell of the family reads it back: bare when it holds only
// letters, digits and marks that never need quoting, quoted otherwise. For
// sh, a word that is not UTF-8 is made by printf from octal escapes
// ("$(printf 'caf\351')"), since a UTF-8 terminal would show its bytes, and
// copy them, as U+FFFD. Nothing when no quoting is safe: cmd expands %NAME%
// and PowerShell $name even inside double quotes, and no quote mark stops
// either; $(...) drops the line breaks a word ends in.
std::optional<std::string> quote_for_shell(std::string_view word, ShellFamily family);

}  // namespace pairconv
