// Where the count of a run comes from, besides --count=N: the pairs present
// (--count=auto), standard input, and for an undo the manifest. Each gives
// nothing, after saying why, when there is no count to be had.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "console.h"
#include "disk.h"
#include "naming.h"

namespace pairconv {

// The complete pairs present in the working directory; when there is no
// count to be had, nothing, with the reason in words that name no file in
// `reason` (that the directory could not be read, or "no valid count").
std::optional<int> count_from_directory(Disk& disk, Direction direction, bool resume,
                                        Console& console, std::string& reason);

// The count on standard input, read as scanf("%d") reads it. Read from a
// terminal (`from_terminal`), the wait for it is said first, once.
std::optional<int> count_from_standard_input(std::FILE* in, Console& console, bool from_terminal);

// The count the working directory's manifest records; when it cannot be
// read, nothing, with the reason in `problem` for the caller to tell or not.
std::optional<int> recorded_count(Disk& disk, const Console& console, std::string& problem,
                                  bool* torn = nullptr);

}  // namespace pairconv
