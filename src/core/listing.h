// How a run tells what it does: every failed rename always; each rename done
// and what became of the manifest when asked (-v), or foreseen in the
// conditional (-n: "would write" where a real run says "wrote").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"
#include "rename_pass.h"

namespace pairconv {

// What a run does to the manifest at its end.
enum class Deed { kWrote, kKept, kRemoved };
inline constexpr Deed kEveryDeed[] = {Deed::kWrote, Deed::kKept, Deed::kRemoved};

// "wrote", "kept", "removed".
std::string_view done_words(Deed deed);
// "would write", "would keep", "would remove".
std::string_view foreseen_words(Deed deed);

class Listing {
 public:
  Listing(Console& console, bool dry_run, bool verbose)
      : console_(console), dry_run_(dry_run), verbose_(verbose) {}

  // Whether what the run does is listed.
  [[nodiscard]] bool shown() const { return dry_run_ || verbose_; }

  // One rename of the pass: "'1.in' -> '.1.in'" when shown, and a failure
  // always, on standard error, with `reason` in the system's words.
  void rename(const char* from, const char* to, const RenameResult& result,
              std::string_view reason) const;

  // Pairs `first` to `last`, none of whose files is here, in one message
  // on standard error instead of two a pair.
  void absent_pairs(std::int64_t first, std::int64_t last) const;

  // "wrote '.info' (3, 1000)", or "would write ..." in a dry run, when shown.
  void deed(Deed deed, const std::string& what) const;

 private:
  Console& console_;
  bool dry_run_;
  bool verbose_;
};

}  // namespace pairconv
