#include "options.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "console.h"
#include "count.h"

#ifndef PAIRCONV_VERSION
#define PAIRCONV_VERSION "unknown"
#endif
#ifndef PAIRCONV_BUG_REPORTS
#define PAIRCONV_BUG_REPORTS ""
#endif

namespace pairconv {

namespace {

enum class OptionId {
  kHelp,
  kVersion,
  kDryRun,
  kVerbose,
  kUndo,
  kResume,
  kDirectory,
  kCount,
  kJobs,
  kNoProgress,
  kFiles0From,
  kFailedList,
  kFrom,
  kCheck,
};

// A short_name of '\0' marks an option that has only its long form.
struct OptionDefinition {
  OptionId id;
  char short_name;
  std::string_view long_name;
  bool takes_argument;
};

constexpr auto kOptions = std::to_array<OptionDefinition>({
    {OptionId::kCheck, '\0', "check", false},
    {OptionId::kCount, 'c', "count", true},
    {OptionId::kDirectory, 'C', "directory", true},
    {OptionId::kDryRun, 'n', "dry-run", false},
    {OptionId::kFailedList, '\0', "failed-list", true},
    {OptionId::kFiles0From, '\0', "files0-from", true},
    {OptionId::kFrom, '\0', "from", true},
    {OptionId::kJobs, 'j', "jobs", true},
    {OptionId::kNoProgress, '\0', "no-progress", false},
    {OptionId::kUndo, 'u', "undo", false},
    {OptionId::kResume, '\0', "resume", false},
    {OptionId::kVerbose, 'v', "verbose", false},
    {OptionId::kHelp, 'h', "help", false},
    {OptionId::kVersion, 'V', "version", false},
});

// Whether `text` is an optional sign and decimal digits, and nothing else.
bool is_whole_number(std::string_view text) {
  // At most one sign is dropped, so "+-3" still has a '-' left and fails, and a sign alone leaves
  // nothing and fails too.
  if (text.starts_with('+') || text.starts_with('-')) {
    text.remove_prefix(1);
  }
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the directory `path` names is found from the top of a filesystem
// (or, on Windows, of a drive) rather than from another directory.
bool names_from_the_top(std::string_view path) {
  return path.starts_with('/') || path.starts_with('\\') ||
         (path.size() >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\'));
}

// Applies one option; returns an error message, or "" when it is fine.
std::string apply(const OptionDefinition& option, const std::string& argument, Options& options,
                  const Conventions& conventions) {
  switch (option.id) {
    case OptionId::kFrom: {
      std::string error;
      std::optional<SourceNaming> naming = parse_source_naming(argument, conventions, error);
      if (!naming) {
        return error;
      }
      options.from = std::move(*naming);
      break;
    }
    case OptionId::kCheck:
      options.check = true;
      break;
    case OptionId::kHelp:
      options.show_help = true;
      break;
    case OptionId::kVersion:
      options.show_version = true;
      break;
    case OptionId::kDryRun:
      options.dry_run = true;
      break;
    case OptionId::kVerbose:
      options.verbose = true;
      break;
    case OptionId::kUndo:
      options.undo = true;
      break;
    case OptionId::kResume:
      options.resume = true;
      break;
    case OptionId::kDirectory:
      if (argument.empty()) {
        return "invalid directory ''";
      }
      // A further -C is taken relative to the one before, as make and git
      // take it; one from the top of a filesystem starts afresh.
      options.directory = options.directory && !names_from_the_top(argument)
                              ? joined_path(*options.directory, argument, "/")
                              : argument;
      break;
    case OptionId::kJobs: {
      const ParsedCount parsed = parse_count(argument);
      if (!is_whole_number(argument) || parsed.status != ParsedCount::Status::kOk ||
          parsed.value < 1 || parsed.value > kMaxJobs) {
        return "invalid number of jobs " + quoted(argument) + " (1 to " + std::to_string(kMaxJobs) +
               ")";
      }
      options.jobs = parsed.value;
      break;
    }
    case OptionId::kNoProgress:
      options.show_progress = false;
      break;
    case OptionId::kFiles0From:
      if (argument.empty()) {
        return "invalid list of directories ''";
      }
      options.files0_from = argument;
      break;
    case OptionId::kFailedList:
      if (argument.empty()) {
        return "invalid file name ''";
      }
      options.failed_list = argument;
      break;
    case OptionId::kCount: {
      if (argument == "auto") {
        options.count_source = CountSource::kAuto;
        break;
      }
      // Typed by hand, so anything but a sign and digits is a typo ("1O"),
      // unlike standard input, which is read as it always was.
      const ParsedCount parsed = parse_count(argument);
      if (parsed.status == ParsedCount::Status::kNoNumber || !is_whole_number(argument)) {
        return "invalid count " + quoted(argument);
      }
      if (parsed.status == ParsedCount::Status::kOutOfRange) {
        return "count " + quoted(argument) + " is out of range (-2147483648 to 2147483647)";
      }
      options.count_source = CountSource::kArgument;
      options.count = parsed.value;
      break;
    }
  }
  return "";
}

// Finds a long option by its full name or an unambiguous prefix of it.
const OptionDefinition* find_long(std::string_view name, std::string& error) {
  const OptionDefinition* found = nullptr;
  std::string candidates;
  int matches = 0;
  for (const OptionDefinition& option : kOptions) {
    // An exact name wins at once, so an option stays reachable even if its name begins a longer
    // one.
    if (option.long_name == name) {
      return &option;
    }
    // Prefixes count from the first letter: "verb" finds only verbose, while "ver" fits verbose
    // and version and is refused. An empty name, as in "--=x", is a prefix of every entry and so
    // ends as ambiguous.
    if (option.long_name.starts_with(name)) {
      found = &option;
      ++matches;
      candidates += " '--" + std::string(option.long_name) + "'";
    }
  }
  if (matches == 1) {
    return found;
  }
  error = matches == 0
              ? "unrecognized option '--" + std::string(name) + "'"
              : "option '--" + std::string(name) + "' is ambiguous; possibilities:" + candidates;
  return nullptr;
}

const OptionDefinition* find_short(char name) {
  const auto* found =
      std::find_if(kOptions.begin(), kOptions.end(), [name](const OptionDefinition& option) {
        // Without the '\0' test, a NUL character would match the first entry that has no short
        // name.
        return option.short_name != '\0' && option.short_name == name;
      });
  return found == kOptions.end() ? nullptr : found;
}

// The line that says where to report faults, between `before` and
// `after`; nothing where the build names no address.
std::string bug_report_line(std::string_view before, std::string_view after) {
  // sizeof works here because the macro is a string literal; the 1 taken off is its terminating
  // NUL.
  const std::string_view address(PAIRCONV_BUG_REPORTS, sizeof PAIRCONV_BUG_REPORTS - 1);
  // cppcheck-suppress knownConditionTrueFalse ; empty only where the build names none
  if (address.empty()) {
    return "";
  }
  return std::string(before) + std::string(address) + std::string(after);
}

}  // namespace

ParsedArguments parse_arguments(std::vector<std::string> arguments,
                                const Conventions& conventions) {
  ParsedArguments parsed;
  const auto usage_error = [&](std::string message) {
    parsed.error = std::move(message);
    parsed.suggest_help = true;
    return parsed;
  };
  bool options_ended = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    std::string& argument = arguments[index];
    // On Windows /? asks any program for its help, as cmd's own commands
    // take it; on POSIX it is a path like any other.
    if (!options_ended && argument == "/?" && conventions.shells == ShellFamily::kWindows) {
      parsed.options.show_help = true;
      continue;
    }
    // As GNU tools read them, operands may come before options, and "-" is one.
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      if (argument.empty()) {
        return usage_error("invalid directory ''");
      }
      parsed.options.directories.push_back(std::move(argument));
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument.starts_with("--")) {
      const std::string_view body = std::string_view(argument).substr(2);
      const std::size_t equals = body.find('=');
      std::string error;
      const OptionDefinition* option = find_long(body.substr(0, equals), error);
      if (option == nullptr) {
        return usage_error(error);
      }
      const std::string long_name = "'--" + std::string(option->long_name) + "'";
      std::string value;
      if (equals != std::string_view::npos) {
        if (!option->takes_argument) {
          return usage_error("option " + long_name + " doesn't allow an argument");
        }
        value = body.substr(equals + 1);
      } else if (option->takes_argument) {
        if (index + 1 == arguments.size()) {
          return usage_error("option " + long_name + " requires an argument");
        }
        value = arguments[++index];
      }
      if (std::string error_text = apply(*option, value, parsed.options, conventions);
          !error_text.empty()) {
        return usage_error(std::move(error_text));
      }
      continue;
    }
    // A bundle of short options: -nv, -c12, -C dir.
    for (std::size_t position = 1; position < argument.size(); ++position) {
      const OptionDefinition* option = find_short(argument[position]);
      if (option == nullptr) {
        return usage_error("invalid option -- '" + argument.substr(position, 1) + "'");
      }
      std::string value;
      if (option->takes_argument) {
        if (position + 1 < argument.size()) {
          value = argument.substr(position + 1);
        } else if (index + 1 < arguments.size()) {
          value = arguments[++index];
        } else {
          return usage_error("option requires an argument -- '" + argument.substr(position, 1) +
                             "'");
        }
        position = argument.size();
      }
      if (std::string error_text = apply(*option, value, parsed.options, conventions);
          !error_text.empty()) {
        return usage_error(std::move(error_text));
      }
    }
  }
  const Options& options = parsed.options;
  if (options.files0_from && !options.directories.empty()) {
    return usage_error("extra operand " + quoted(options.directories.front()) +
                       "\ndirectory operands cannot be combined with --files0-from");
  }
  if (options.failed_list && !options.over_directories()) {
    return usage_error(
        "--failed-list lists the DIRs that did not come out clean; name the DIRs, or give them "
        "with --files0-from");
  }
  if (options.check &&
      (options.undo || options.resume || options.count_source != CountSource::kDefault)) {
    return usage_error(
        "--check reads each directory's count from its .info, and changes nothing; it "
        "cannot be combined with --undo, --resume or --count");
  }
  if (options.files0_from == "-" && options.count_source == CountSource::kDefault &&
      !options.undo && !options.check) {
    return usage_error(
        "--files0-from=- reads the directories from standard input, so the count cannot be read "
        "from it too; give it with --count");
  }
  return parsed;
}

std::string usage_text(const Conventions& conventions) {
  const bool windows = conventions.shells == ShellFamily::kWindows;
  std::string text = R"(Usage: pairconv [OPTION]... [DIR]...
Convert a numbered set of test data in place: rename N.in to .N.in and N.ans
to .N.out for N = 1 up to the count, then write the manifest .info holding the
count and 1000. The count is read from standard input unless --count is given.
No rename ever replaces an existing file; a rename that fails is reported and
the others go on. Given directories, convert each of them as -C DIR would
(a directory named twice is converted once); the count read from standard
input or given by --count holds for all, --count=auto counts each.

      --check          change nothing: report whether each DIR is a complete
                         converted set (.N.in and .N.out for every N up to
                         the count in .info, no data names left)
  -c, --count=N        take the count from N instead of standard input;
                         --count=auto counts the complete pairs present
  -C, --directory=DIR  work in DIR instead of the current directory (a further
                         -C is relative to it, as in make and git); the DIRs
                         named after the options are then relative to it
      --failed-list=F  write the DIRs that did not come out clean to F,
                         NUL-separated, for --files0-from to read back
      --files0-from=F  read the DIRs from F, NUL-separated (as find -print0
                         writes them; - for standard input) instead of from
                         the command line; an empty F converts nothing
      --from=IN,ANS    the data names, as printf patterns of the pair number
                         (default: %d.in,%d.ans); %0Nd pads it with zeros
                         to N digits (%02d: 01 ... 99, then 100, 101 ...),
                         %% is a percent sign; give it to --undo, --resume
                         and --check as well (.info does not record it)
  -j, --jobs=N         convert up to N directories at a time (default: four
                         a processor, from 4 to 16)
  -n, --dry-run        change nothing: list the renames that would be done and
                         report the ones that would fail
  -u, --undo           turn a converted set back (.N.in to N.in, .N.out to
                         N.ans) for N up to the count in .info, then remove
                         .info once every pair it records is back
      --resume         go on from an interrupted run, either way: a file
                         already under its new name counts as done, and
                         --count=auto counts a half-converted set
  -v, --verbose        print each rename as it is done, and the manifest
      --no-progress    draw no progress line on a terminal
  -h, --help           display this help and exit
  -V, --version        output version information and exit

Exit status:
  0      every rename succeeded and the manifest was written (in every DIR),
           or the --files0-from list named no directory
  1      a rename failed, the manifest could not be written or removed, the
           final sync failed, or output was lost; with several DIRs, some DIR
           did not come out clean (the end groups them by reason); with
           --check, some DIR is not complete
  2      bad usage, no valid count, or another pairconv working in the
           directory; nothing was changed (in any DIR)
  128+N  stopped by signal N (130 for Ctrl-C); the message says how to go on

Example: echo 12 | pairconv
  renames 1.in ... 12.in and 1.ans ... 12.ans, and writes .info

Full documentation: man pairconv
)";
  if (windows) {
    // No man pages there: the guides come in the ZIP, beside pairconv.exe.
    for (const auto& [posix, own] :
         {std::pair{std::string_view("  -h, --help           display"),
                    std::string_view("  -h, --help, /?       display")},
          std::pair{std::string_view("  128+N  stopped by signal N (130 for Ctrl-C); the message "
                                     "says how to go on\n"),
                    std::string_view("  -1073741510  stopped by Ctrl-C (STATUS_CONTROL_C_EXIT, as "
                                     "cmd shows it); the\n"
                                     "           message says how to go on\n")},
          std::pair{std::string_view("Full documentation: man pairconv\n"),
                    std::string_view("Full documentation: README.md and docs\\windows.md, beside "
                                     "pairconv.exe\n")}}) {
      text.replace(text.find(posix), posix.size(), own);
    }
  }
  return text + bug_report_line("Report bugs to: <", ">\n");
}

// The error may itself span two lines, as the one for an extra operand does; the program's name
// goes before the first only, and the hint gets a line of its own.
std::string usage_error_text(const ParsedArguments& parsed) {
  std::string message = std::string(kProgram) + ": " + parsed.error + "\n";
  if (parsed.suggest_help) {
    message += "Try '" + std::string(kProgram) + " --help' for more information.\n";
  }
  return message;
}

std::string version_text() {
  // The version is joined to its neighbours as adjacent literals, so the macro has to be a quoted
  // string. The line break right after the opening of the raw string ends the version line.
  return "pairconv " PAIRCONV_VERSION R"(
Copyright (c) 2026 The pairconv developers.
License: MIT <https://opensource.org/licenses/MIT>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)" + bug_report_line("Faults are reported at <", ">.\n");
}

}  // namespace pairconv
