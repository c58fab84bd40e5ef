/*
 * Turns the outcome of renames and of the manifest step into console messages: failures and absent
 * pairs go out whatever the flags, while the rest passes through shown() and, for the manifest,
 * takes its verb from the dry-run setting.
 */
#include "listing.h"

namespace pairconv {

std::string_view done_words(Deed deed) {
  switch (deed) {
    case Deed::kWrote:
      return "wrote";
    case Deed::kKept:
      return "kept";
    case Deed::kRemoved:
      break;
  }
  return "removed";
}

std::string_view foreseen_words(Deed deed) {
  switch (deed) {
    case Deed::kWrote:
      return "would write";
    case Deed::kKept:
      return "would keep";
    case Deed::kRemoved:
      break;
  }
  return "would remove";
}

void Listing::rename(const char* from, const char* to, const RenameResult& result,
                     std::string_view reason) const {
  if (result.error != 0) {
    console_.error("cannot rename " + console_.quoted(from) + " to " + console_.quoted(to), reason);
  } else if (shown()) {
    console_.line(console_.quoted(from) + " -> " + console_.quoted(to) +
                  (result.already_in_place ? " (already in place)" : ""));
  }
}

void Listing::absent_pairs(std::int64_t first, std::int64_t last) const {
  // Both message forms share this tail, which closes the parenthesis they open; each pair has two
  // files, so pairs 3 to 5 give 2 * (5 - 3 + 1) = 6 renames.
  const std::string renames = with_thousands(2 * (last - first + 1)) + " renames not done)";
  if (first == last) {
    console_.error("pair " + with_thousands(first) + " is not here (" + renames);
  } else {
    console_.error("pairs " + with_thousands(first) + " to " + with_thousands(last) +
                   " are not here (" + renames);
  }
}

void Listing::deed(Deed deed, const std::string& what) const {
  if (shown()) {
    console_.line(std::string(dry_run_ ? foreseen_words(deed) : done_words(deed)) + " " + what);
  }
}

}  // namespace pairconv
