#include "account.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "console.h"

namespace pairconv {

std::vector<std::string> unclean_account(std::size_t named, std::vector<UncleanDirectory> unclean,
                                         const std::function<std::string(std::size_t)>& name_of,
                                         bool check) {
  if (unclean.empty()) {
    return {};
  }
  std::stable_sort(
      unclean.begin(), unclean.end(),
      [](const UncleanDirectory& a, const UncleanDirectory& b) { return a.index < b.index; });
  struct Group {
    std::string reason = {};
    std::string names = {};
    std::size_t named = 0;
    std::int64_t more = 0;
  };
  std::vector<Group> groups;
  for (const UncleanDirectory& directory : unclean) {
    auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& candidate) {
      return candidate.reason == directory.reason;
    });
    if (group == groups.end()) {
      groups.push_back({.reason = directory.reason});
      group = groups.end() - 1;
    }
    if (group->named == kMostNamedForAReason) {
      ++group->more;
      continue;
    }
    group->names += (group->named == 0 ? "" : ", ") + quoted(name_of(directory.index));
    ++group->named;
  }
  std::vector<std::string> lines{with_thousands(static_cast<std::int64_t>(unclean.size())) +
                                 " of " + with_thousands(static_cast<std::int64_t>(named)) +
                                 (check ? " directories named are not complete converted sets:"
                                        : " directories named did not come out clean:")};
  lines.resize(1 + groups.size());
  std::transform(groups.begin(), groups.end(), lines.begin() + 1, [](const Group& group) {
    return "  " + group.reason + ": " + group.names +
           (group.more > 0 ? " and " + with_thousands(group.more) + " more" : "");
  });
  return lines;
}

std::string unclean_list(const std::vector<UncleanDirectory>& unclean,
                         const std::function<std::string(std::size_t)>& name_of) {
  std::vector<std::size_t> indexes(unclean.size());
  std::transform(unclean.begin(), unclean.end(), indexes.begin(),
                 [](const UncleanDirectory& directory) { return directory.index; });
  std::sort(indexes.begin(), indexes.end());
  std::string list;
  for (const std::size_t index : indexes) {
    list += name_of(index);
    list += '\0';
  }
  return list;
}

std::vector<std::string> names_in_list(std::string_view list, std::string& error) {
  std::vector<std::string> names;
  while (!list.empty()) {
    // Without a NUL the search gives npos, and the name runs to the end of the list: "a", NUL, "b"
    // yields a and b.
    const std::size_t end = std::min(list.find('\0'), list.size());
    if (end == 0) {
      error = "invalid zero-length directory name (name " +
              with_thousands(static_cast<std::int64_t>(names.size()) + 1) + ")";
      // The names already read are dropped, so the caller gets the whole list or nothing. `error`
      // is left untouched on success.
      return {};
    }
    names.emplace_back(list.substr(0, end));
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  return names;
}

}  // namespace pairconv
