// The account a run over many directories ends with: the directories that
// did not come out clean, told by reason, so that its length grows with
// the reasons met and not with the directories.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pairconv {

// The most directories named for one reason; the rest are counted.
inline constexpr std::size_t kMostNamedForAReason = 5;

// One directory that did not come out clean: its place among those named,
// and why, in words that name no file.
struct UncleanDirectory {
  std::size_t index = 0;
  std::string reason = {};
};

// The lines (without the program name) for `unclean`, in the order given,
// of the `named` directories: "3 of 1,000 directories named did not come
// out clean:" (of a check, "... are not complete converted sets:"), then a
// line a reason, "  REASON: 'a', 'b' and 12 more", the reasons in the order
// first met. `name_of` gives a directory's name.
std::vector<std::string> unclean_account(std::size_t named, std::vector<UncleanDirectory> unclean,
                                         const std::function<std::string(std::size_t)>& name_of,
                                         bool check = false);

// The names of `unclean`, each ended by a NUL, for --files0-from.
std::string unclean_list(const std::vector<UncleanDirectory>& unclean,
                         const std::function<std::string(std::size_t)>& name_of);

// The directory names in a --files0-from list: each ended by a NUL (the
// last one may end at the end instead). Nothing, with `error` set, when a
// name is empty, which names no directory.
std::vector<std::string> names_in_list(std::string_view list, std::string& error);

}  // namespace pairconv
