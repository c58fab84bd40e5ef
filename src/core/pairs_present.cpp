#include "pairs_present.h"

#include <algorithm>
#include <limits>

#include "naming.h"

namespace pairconv {

std::int64_t PairsPresent::first_from(std::int64_t pair) {
  if (!listed_) {
    listed_ = true;
    readable_ = disk_.list_directory([&](std::string_view name) {
      if (const auto numbered = parse_numbered(name, naming_)) {
        pairs_.push_back(numbered->pair);
      }
    }) == 0;
    std::sort(pairs_.begin(), pairs_.end());
    pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());
  }
  if (!readable_) {
    return pair;
  }
  const auto found = std::lower_bound(pairs_.begin(), pairs_.end(), pair);
  return found == pairs_.end() ? std::numeric_limits<std::int64_t>::max() : *found;
}

}  // namespace pairconv
