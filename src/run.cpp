#include "run.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "auto_count.h"
#include "console_output.h"
#include "count.h"
#include "manifest.h"
#include "platform.h"
#include "rename_pass.h"

namespace pairconv {

namespace {

constexpr const char* kProgram = "pairconv";

// Writes messages and listings, naming files as the user finds them from
// where pairconv was started.
class Console {
 public:
  Console(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

  void set_directory(const std::string& directory) {
    prefix_ = directory;
    if (!prefix_.ends_with('/') && !prefix_.ends_with('\\')) {
      prefix_ += path_separator();
    }
  }

  // The file `name` of the working directory, quoted for a message.
  [[nodiscard]] std::string quoted(std::string_view name) const {
    return "'" + prefix_ + std::string(name) + "'";
  }

  void error(const std::string& message) const {
    // Nothing can be done about a failing standard error.
    (void)write_text(err_, std::string(kProgram) + ": " + message + "\n");
  }

  void error(const std::string& message, SysError reason) const {
    error(message + ": " + describe_error(reason));
  }

  // For failures of the C library's streams, which report through errno on
  // every platform (not in the system's own error numbers).
  void stream_error(const std::string& message, int errno_value) const {
    error(message + ": " + std::strerror(errno_value));
  }

  // A failed write shows in the stream's error flag, checked at the end.
  void line(const std::string& text) const { (void)write_text(out_, text + "\n"); }

 private:
  std::FILE* out_;
  std::FILE* err_;
  std::string prefix_;
};

// The count of complete pairs present (--count=auto); false after saying why
// when the directory holds none or something numbered lies beyond them.
bool count_from_directory(Direction direction, const Console& console, int& count) {
  PresentPairs present;
  if (const SysError error = count_present_pairs(direction, list_current_directory, present);
      error != 0) {
    console.error("cannot read directory " + console.quoted("."), error);
    return false;
  }
  const PairNames first_pair(1);
  const bool convert = direction == Direction::kConvert;
  switch (present.status) {
    case PresentPairs::Status::kOk:
      count = present.count;
      return true;
    case PresentPairs::Status::kNoPairs:
      console.error(
          "no pairs to count: " +
          console.quoted(convert ? first_pair.data_input() : first_pair.converted_input()) +
          " and " +
          console.quoted(convert ? first_pair.data_answer() : first_pair.converted_answer()) +
          " are not both present");
      return false;
    case PresentPairs::Status::kStray:
      console.error(present.count == 0 ? "cannot count pairs: pair 1 is incomplete, but " +
                                             console.quoted(present.stray) + " is present"
                                       : "cannot count pairs: pairs 1 to " +
                                             std::to_string(present.count) + " are complete, but " +
                                             console.quoted(present.stray) + " lies beyond them");
      return false;
  }
  return false;
}

// The count recorded in the manifest, for an undo.
bool count_from_manifest(const Console& console, int& count) {
  bool malformed = false;
  if (const SysError error = read_manifest(count, malformed); error != 0) {
    console.error("cannot read " + console.quoted(kManifestName), error);
    return false;
  }
  if (malformed) {
    console.error(console.quoted(kManifestName) +
                  " is not a manifest (expected the count and 1000 on two lines)");
    return false;
  }
  return true;
}

bool count_from_standard_input(std::FILE* in, const Console& console, int& count) {
  errno = 0;
  const ParsedCount parsed = read_count(in);
  switch (parsed.status) {
    case ParsedCount::Status::kOk:
      count = parsed.value;
      return true;
    case ParsedCount::Status::kOutOfRange:
      console.error("the count on standard input is out of range (-2147483648 to 2147483647)");
      return false;
    case ParsedCount::Status::kNoNumber:
      if (std::ferror(in) != 0 && errno != 0) {
        console.stream_error("cannot read standard input", errno);
      } else {
        console.error("no count on standard input (expected a whole number)");
      }
      return false;
  }
  return false;
}

// Finds the count the user asked for; false (after saying why) when there is none.
bool resolve_count(const Options& options, Direction direction, std::FILE* in,
                   const Console& console, int& count) {
  switch (options.count_source) {
    case CountSource::kArgument:
      count = options.count;
      return true;
    case CountSource::kAuto:
      return count_from_directory(direction, console, count);
    case CountSource::kDefault:
      break;
  }
  return direction == Direction::kUndo ? count_from_manifest(console, count)
                                       : count_from_standard_input(in, console, count);
}

// Writes the manifest, or removes it after an undo; returns whether that went well.
bool finish_manifest(const Options& options, int count, const PassSummary& summary,
                     const Console& console) {
  const std::string manifest = console.quoted(kManifestName);
  if (!options.undo) {
    const std::string contents = std::to_string(count) + ", 1000";
    const SysError error =
        options.dry_run ? probe_replace_file(kManifestName) : write_manifest(count);
    if (error != 0) {
      console.error("cannot write " + manifest, error);
      return false;
    }
    if (options.dry_run) {
      console.line("would write " + manifest + " (" + contents + ")");
    } else if (options.verbose) {
      console.line("wrote " + manifest + " (" + contents + ")");
    }
    return true;
  }
  // The manifest goes only once the whole set is back, so a partial undo can
  // be finished by running it again.
  if (summary.failed != 0) {
    return true;
  }
  if (options.dry_run) {
    console.line("would remove " + manifest);
    return true;
  }
  const SysError error = remove_file(kManifestName);
  if (error != 0) {
    // With --count there may be no manifest at all, and that is fine.
    if (options.count_source == CountSource::kDefault || !is_not_found(error)) {
      console.error("cannot remove " + manifest, error);
      return false;
    }
    return true;
  }
  if (options.verbose) {
    console.line("removed " + manifest);
  }
  return true;
}

}  // namespace

int run(const Options& options, std::FILE* in, std::FILE* out, std::FILE* err) {
  Console console(out, err);
  if (options.show_help || options.show_version) {
    (void)write_text(out, options.show_help ? usage_text() : version_text());
    if (std::fflush(out) != 0) {
      console.stream_error("write error", errno);
      return kExitFailure;
    }
    return kExitSuccess;
  }
  if (options.directory) {
    if (const SysError error = change_directory(*options.directory); error != 0) {
      console.error("cannot change to directory '" + *options.directory + "'", error);
      return kExitUsage;
    }
    console.set_directory(*options.directory);
  }
  const Direction direction = options.undo ? Direction::kUndo : Direction::kConvert;
  int count = 0;
  if (!resolve_count(options, direction, in, console, count)) {
    return kExitUsage;
  }

  const bool list_renames = options.verbose || options.dry_run;
  const PassSummary summary = run_rename_pass(
      direction, 1, count, options.dry_run ? probe_rename_no_replace : rename_no_replace,
      [&](const char* from, const char* to, SysError error) {
        if (error != 0) {
          console.error("cannot rename " + console.quoted(from) + " to " + console.quoted(to),
                        error);
        } else if (list_renames) {
          console.line(console.quoted(from) + " -> " + console.quoted(to));
        }
      });

  int status = summary.failed == 0 ? kExitSuccess : kExitFailure;
  if (!finish_manifest(options, count, summary, console)) {
    status = kExitFailure;
  }
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    console.stream_error("write error", errno != 0 ? errno : EIO);
    status = kExitFailure;
  }
  return status;
}

int run_command_line(const std::vector<std::string>& arguments, std::FILE* in, std::FILE* out,
                     std::FILE* err) {
  const ParsedArguments parsed = parse_arguments(arguments);
  if (!parsed.error.empty()) {
    std::string message = std::string(kProgram) + ": " + parsed.error + "\n";
    if (parsed.suggest_help) {
      message += "Try '" + std::string(kProgram) + " --help' for more information.\n";
    }
    (void)write_text(err, message);
    return kExitUsage;
  }
  return run(parsed.options, in, out, err);
}

}  // namespace pairconv
