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
#include "source_naming.h"

namespace pairconv {

// The complete pairs present in the working directory; when there is no
// count to be had, nothing, with the reason in words that name no file in
// `reason` (that the directory could not be read, or "no valid count").
// The data names are those of `naming`; when it finds no pair of them but
// the directory holds a set named in another common way, the message says
// how to convert that, as the shells of `family` read the option back.
std::optional<int> count_from_directory(Disk& disk, Direction direction, bool resume,
                                        Console& console, std::string& reason,
                                        const SourceNaming& naming, ShellFamily family);

// Before a conversion of a given count: when a file of pair 1 is here
// under neither of its names but a set named in another common way is,
// says so (how to convert it, as the shells of `family` read the option
// back) and returns false, so that no manifest is written over a set the
// pass cannot convert; `reason` then says why in words that name no file.
bool source_naming_fits(Disk& disk, Console& console, const SourceNaming& naming,
                        ShellFamily family, std::string& reason);

// Before a conversion of a given count `count` (not a --resume): when pair 1 is here only
// under its converted names and pair count + 1 is converted too, says so and
// returns false. The pass would fail the renames of the converted pairs and
// then record a count in .info that leaves converted pairs out of it, as
// when a converted set of 30 is run again with 3. `reason` then says why in
// words that name no file.
bool count_covers_converted_pairs(Disk& disk, Console& console, const SourceNaming& naming,
                                  int count, std::string& reason);

// The count on standard input, read as scanf("%d") reads it. Read from a
// terminal (`from_terminal`), the wait for it is said first, once.
std::optional<int> count_from_standard_input(std::FILE* in, Console& console, bool from_terminal);

// The count the working directory's manifest records; when it cannot be
// read, nothing, with the reason in `problem` for the caller to tell or not.
std::optional<int> recorded_count(Disk& disk, const Console& console, std::string& problem,
                                  bool* torn = nullptr);

}  // namespace pairconv
