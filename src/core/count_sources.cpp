#include "count_sources.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "auto_count.h"
#include "count.h"
#include "manifest.h"
#include "naming.h"
#include "wording.h"

namespace pairconv {

std::optional<int> count_from_directory(Disk& disk, Direction direction, bool resume,
                                        Console& console, std::string& reason,
                                        const SourceNaming& naming, ShellFamily family) {
  PresentPairs present;
  if (const SysError error = count_present_pairs(direction, resume, disk, present, naming);
      error != 0) {
    console.error("cannot read directory " + console.quoted("."), disk.describe_error(error));
    reason = "cannot read the directory: " + disk.describe_error(error);
    return std::nullopt;
  }
  if (present.status == PresentPairs::Status::kOk) {
    return present.count;
  }
  reason = "no valid count";
  const auto in_console = [&](std::string_view name) { return console.quoted(name); };
  FileIdentity manifest;
  const bool manifest_present = disk.identify(kManifestName, manifest) == 0;
  std::string message =
      refusal_message(present, direction, resume, in_console, naming, manifest_present);
  if (direction == Direction::kConvert && present.count == 0) {
    // Only a set that is all there is named: one whose every pair is complete.
    std::vector<NamingPresent> others = common_namings_present(disk, naming);
    std::erase_if(others, [](const NamingPresent& other) { return !other.whole; });
    if (const std::string hint = naming_hint(others, family, in_console); !hint.empty()) {
      message += "; " + hint;
    }
  }
  console.error(message);
  return std::nullopt;
}

namespace {

// Whether the working directory holds `name`, in whatever form.
bool is_here(Disk& disk, const char* name) {
  FileIdentity identity;
  return !disk.is_not_found(disk.identify(name, identity));
}

}  // namespace

bool source_naming_fits(Disk& disk, Console& console, const SourceNaming& naming,
                        ShellFamily family, std::string& reason) {
  const PairNames first(1, naming);
  const auto here = [&](Role role) {
    return is_here(disk, first.source(Direction::kConvert, role)) ||
           is_here(disk, first.source(Direction::kUndo, role));
  };
  const bool input_here = here(Role::kInput);
  const bool answer_here = here(Role::kAnswer);
  if (input_here && answer_here) {
    return true;
  }
  const std::vector<NamingPresent> others = common_namings_present(disk, naming);
  const std::string hint =
      naming_hint(others, family, [&](std::string_view name) { return console.quoted(name); });
  if (hint.empty()) {
    return true;
  }
  const std::string input = console.quoted(first.name(PairFile::kDataInput));
  const std::string answer = console.quoted(first.name(PairFile::kDataAnswer));
  console.error((input_here    ? answer + " is missing"
                 : answer_here ? input + " is missing"
                               : "neither " + input + " nor " + answer + " is here") +
                "; " + hint + "; nothing was renamed");
  reason = "no pair 1 in the naming given, but one in another";
  return false;
}

bool count_covers_converted_pairs(Disk& disk, Console& console, const SourceNaming& naming,
                                  int count, std::string& reason) {
  // The converted name of `pair` that is here, if any.
  const auto converted = [&](int pair) -> std::optional<std::string> {
    const PairNames names(pair, naming);
    const char* input = names.source(Direction::kUndo, Role::kInput);
    const char* answer = names.source(Direction::kUndo, Role::kAnswer);
    return is_here(disk, input)    ? std::optional<std::string>(input)
           : is_here(disk, answer) ? std::optional<std::string>(answer)
                                   : std::nullopt;
  };
  const PairNames first(1, naming);
  if (is_here(disk, first.source(Direction::kConvert, Role::kInput)) ||
      is_here(disk, first.source(Direction::kConvert, Role::kAnswer))) {
    return true;
  }
  const std::optional<std::string> first_converted = converted(1);
  if (!first_converted || count == std::numeric_limits<int>::max()) {
    return true;
  }
  // A count of 0 or less leaves every converted pair out.
  const std::optional<std::string> beyond = converted(std::max(count, 0) + 1);
  if (!beyond) {
    return true;
  }
  const std::string manifest = console.quoted(kManifestName);
  const std::string what =
      count <= 0
          ? ", and a count of " + std::to_string(count) + " would leave it out of " + manifest
          : ", and so is " + console.quoted(*beyond) + ", beyond the count of " +
                with_thousands(count) + " that " + manifest + " would record";
  console.error(console.quoted(*first_converted) + " is converted already" + what +
                ": to convert the set anew, undo it first (--undo); nothing was renamed");
  reason = "converted already, beyond the count given";
  return false;
}

namespace {

// What a count that is not there was kept out by, when it is one of the
// byte-order marks an editor or a shell may put before text: named, since
// it cannot be seen.
std::string_view byte_order_mark_at(std::FILE* in) {
  // Reads on from where read_count stopped: it pushed back the first byte that is no part of a
  // number, so for EF BB BF 31 the EF comes out again and all three bytes match. These bytes are
  // consumed, so call this only once the count has failed.
  unsigned char start[3] = {};
  std::size_t got = 0;
  for (int c; got < sizeof start && (c = std::getc(in)) != EOF;) {
    start[got++] = static_cast<unsigned char>(c);
  }
  if (got == 3 && start[0] == 0xEF && start[1] == 0xBB && start[2] == 0xBF) {
    return "a UTF-8 byte-order mark";
  }
  if (got >= 2 &&
      ((start[0] == 0xFF && start[1] == 0xFE) || (start[0] == 0xFE && start[1] == 0xFF))) {
    return "a UTF-16 byte-order mark";
  }
  return {};
}

}  // namespace

std::optional<int> count_from_standard_input(std::FILE* in, Console& console, bool from_terminal) {
  if (from_terminal) {
    console.error("reading the count from standard input (a whole number, then Enter)");
  }
  // Cleared so that a value left by an earlier call is not reported as the reason for a failed
  // read.
  errno = 0;
  const ParsedCount parsed = read_count(in);
  switch (parsed.status) {
    case ParsedCount::Status::kOk:
      return parsed.value;
    case ParsedCount::Status::kOutOfRange:
      console.error("the count on standard input is out of range (-2147483648 to 2147483647)");
      return std::nullopt;
    case ParsedCount::Status::kNoNumber:
      break;
  }
  // A read that fails before any digit also ends as kNoNumber, since getc returns EOF for it, so
  // it is told apart here first.
  if (std::ferror(in) != 0 && errno != 0) {
    console.stream_error("cannot read standard input", errno);
  } else if (const std::string_view mark = byte_order_mark_at(in); !mark.empty()) {
    console.error("no count on standard input (expected a whole number, found " +
                  std::string(mark) + " before it; save the input without one)");
  } else {
    console.error("no count on standard input (expected a whole number)");
  }
  return std::nullopt;
}

std::optional<int> recorded_count(Disk& disk, const Console& console, std::string& problem,
                                  bool* torn) {
  int count = 0;
  bool malformed = false;
  bool empty = false;
  const SysError error = read_manifest(disk, count, malformed, &empty);
  if (torn != nullptr) {
    *torn = error == 0 && empty;
  }
  const std::string manifest = console.quoted(kManifestName);
  if (error == kNotRegularFile) {
    problem = manifest + " is not a regular file, so it cannot be a manifest";
  } else if (error != 0) {
    problem = "cannot read " + manifest + ": " + disk.describe_error(error) +
              (disk.is_not_found(error) ? " (give the count with --count=N or --count=auto)" : "");
  } else if (malformed && empty) {
    // Tested before plain malformed, which an empty file would match too, so that the likelier
    // cause is told.
    problem = manifest +
              " is not a manifest: it is empty, as a crash leaves one not yet on the disk (give "
              "the count with --count=N or --count=auto)";
  } else if (malformed) {
    problem = manifest +
              " is not a manifest (expected the count and 1000 on two lines; give the count with "
              "--count=N or --count=auto)";
  } else {
    return count;
  }
  return std::nullopt;
}

}  // namespace pairconv
