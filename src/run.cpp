#include "run.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

#include "auto_count.h"
#include "console.h"
#include "console_output.h"
#include "count.h"
#include "directory_lock.h"
#include "interruption.h"
#include "manifest.h"
#include "platform.h"
#include "recovery.h"
#include "rename_pass.h"
#include "resume.h"

namespace pairconv {

namespace {

// Whether the file listed as `listed` is the one `folded` names too, as on a
// filesystem that ignores letter case.
bool same_file_ignoring_case(std::string_view listed, const std::string& folded) {
  FileIdentity listed_identity;
  FileIdentity folded_identity;
  return identify_file(std::string(listed).c_str(), listed_identity) == 0 &&
         identify_file(folded.c_str(), folded_identity) == 0 && listed_identity == folded_identity;
}

// The count of complete pairs present (--count=auto); false after saying why
// when the directory holds none or something numbered lies beyond them.
bool count_from_directory(Direction direction, bool resume, Console& console, int& count) {
  PresentPairs present;
  if (const SysError error = count_present_pairs(direction, resume, list_current_directory,
                                                 same_file_ignoring_case, present);
      error != 0) {
    console.error("cannot read directory " + console.quoted("."), error);
    return false;
  }
  if (present.status == PresentPairs::Status::kOk) {
    count = present.count;
    return true;
  }
  const bool convert = direction == Direction::kConvert;
  const PairNames next(std::int64_t{present.count} + 1);
  const auto source_and_target = [&](bool input) {
    const char* data = input ? next.data_input() : next.data_answer();
    const char* converted = input ? next.converted_input() : next.converted_answer();
    return convert ? std::pair{data, converted} : std::pair{converted, data};
  };
  // What pair count + 1 lacks, in the terms of this run.
  const auto lacking = [&](bool input) {
    const auto [source, target] = source_and_target(input);
    return resume ? "neither " + console.quoted(source) + " nor " + console.quoted(target) +
                        " is present"
                  : console.quoted(source) + " is missing";
  };
  std::string message;
  if (present.status == PresentPairs::Status::kNoPairs) {
    message = "no pairs to count: " + lacking(present.lacks_input);
  } else if (present.count == 0) {
    message = "cannot count pairs: " + lacking(present.lacks_input) + ", but " +
              console.quoted(present.stray) + " is present";
  } else {
    message = "cannot count pairs: pairs 1 to " + std::to_string(present.count) +
              " are complete, but " + console.quoted(present.stray) + " lies beyond them";
  }
  if (!resume && !present.other_naming.empty()) {
    message += convert ? "; " + console.quoted(present.other_naming) +
                             " is converted already (to finish an interrupted run, add --resume)"
                       : "; " + console.quoted(present.other_naming) +
                             " is not converted (to go on from an interrupted run, add --resume)";
  }
  console.error(message);
  return false;
}

// The count the manifest records, for an undo; nothing when it cannot be
// read, with the reason in `problem`.
std::optional<int> recorded_count(const Console& console, std::string& problem) {
  int count = 0;
  bool malformed = false;
  const SysError error = read_manifest(count, malformed);
  const std::string manifest = console.quoted(kManifestName);
  if (error == kNotRegularFile) {
    problem = manifest + " is not a regular file, so it cannot be a manifest";
  } else if (error != 0) {
    problem = "cannot read " + manifest + ": " + describe_error(error) +
              (is_not_found(error) ? " (give the count with --count=N or --count=auto)" : "");
  } else if (malformed) {
    problem = manifest + " is not a manifest (expected the count and 1000 on two lines)";
  } else {
    return count;
  }
  return std::nullopt;
}

bool count_from_standard_input(std::FILE* in, Console& console, int& count) {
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
bool resolve_count(const Options& options, Direction direction, std::FILE* in, Console& console,
                   const std::optional<int>& recorded, int& count) {
  switch (options.count_source) {
    case CountSource::kArgument:
      count = options.count;
      return true;
    case CountSource::kAuto:
      return count_from_directory(direction, options.resume, console, count);
    case CountSource::kDefault:
      break;
  }
  if (direction == Direction::kUndo) {
    count = recorded.value_or(0);
    return true;
  }
  return count_from_standard_input(in, console, count);
}

// The rename operation the options ask for.
RenameOperation choose_rename(const Options& options) {
  const auto plain = [](SysError (*operation)(const char*, const char*)) -> RenameOperation {
    return [operation](const char* from, const char* to) {
      return RenameResult{.error = operation(from, to)};
    };
  };
  if (!options.resume) {
    return plain(options.dry_run ? probe_rename_no_replace : rename_no_replace);
  }
  ResumeDisk disk{
      .identify = identify_file,
      .rename = options.dry_run ? probe_rename_no_replace : rename_no_replace,
      .remove = options.dry_run ? probe_remove_file : remove_file,
  };
  return [disk](const char* from, const char* to) { return resume_rename(from, to, disk); };
}

// Writes the manifest, or removes it after an undo; returns whether that went well.
bool finish_manifest(const Options& options, int count, const std::optional<int>& recorded,
                     const PassSummary& summary, Console& console) {
  const std::string manifest = console.quoted(kManifestName);
  if (!options.undo) {
    const std::string contents = std::to_string(count) + ", 1000";
    const ReplaceResult result =
        options.dry_run ? ReplaceResult{probe_replace_file(kManifestName)} : write_manifest(count);
    if (result.error != 0) {
      console.error(
          (result.temporary_file ? "cannot create a temporary file beside " : "cannot write ") +
              manifest,
          result.error);
      return false;
    }
    if (options.dry_run) {
      console.line("would write " + manifest + " (" + contents + ")");
    } else if (options.verbose) {
      console.line("wrote " + manifest + " (" + contents + ")");
    }
    return true;
  }
  // The manifest goes only once every pair it records is back, so a partial
  // or failed undo leaves the record of what is still converted.
  if (summary.failed != 0 || !recorded) {
    return true;
  }
  if (count < *recorded) {
    if (options.verbose || options.dry_run) {
      console.line((options.dry_run ? "would keep " : "kept ") + manifest + " (it records " +
                   std::to_string(*recorded) + " pairs)");
    }
    return true;
  }
  const SysError error =
      options.dry_run ? probe_remove_file(kManifestName) : remove_file(kManifestName);
  if (error != 0) {
    console.error("cannot remove " + manifest, error);
    return false;
  }
  if (options.dry_run) {
    console.line("would remove " + manifest);
  } else if (options.verbose) {
    console.line("removed " + manifest);
  }
  return true;
}

// Claims the directory for this run; false (after saying why) when another
// run holds it.
bool claim_directory(const Options& options, Console& console, std::optional<DirectoryLock>& lock) {
  lock.emplace(DirectoryLock::claim_current_directory());
  const std::string directory = "'" + options.directory.value_or(".") + "'";
  switch (lock->outcome()) {
    case DirectoryLock::Outcome::kLocked:
      return true;
    case DirectoryLock::Outcome::kHeldElsewhere:
      console.error(
          "another pairconv is working in " + directory +
          (lock->holder() != 0 ? " (process " + std::to_string(lock->holder()) + ")" : "") +
          "; nothing was changed");
      return false;
    case DirectoryLock::Outcome::kUnsupported:
      if (options.verbose) {
        console.error("cannot lock " + directory + " against other runs (" +
                      describe_error(lock->error()) + "); going on without the lock");
      }
      return true;
  }
  return true;
}

}  // namespace

int run(const Options& options, std::FILE* in, std::FILE* out, std::FILE* err) {
  Console console(out, err);
  if (options.show_help || options.show_version) {
    console.text(options.show_help ? usage_text() : version_text());
    return console.finish_output() ? kExitSuccess : kExitFailure;
  }
  // Until the first rename a request to stop ends the run at once.
  catch_stop_requests();
  if (options.directory) {
    if (const SysError error = change_directory(*options.directory); error != 0) {
      console.error("cannot change to directory '" + *options.directory + "'", error);
      return kExitUsage;
    }
    console.set_directory(*options.directory);
  }
  // A dry run changes nothing, so it needs no claim on the directory.
  std::optional<DirectoryLock> lock;
  if (!options.dry_run && !claim_directory(options, console, lock)) {
    return kExitUsage;
  }
  const Direction direction = options.undo ? Direction::kUndo : Direction::kConvert;
  // An undo reads the manifest for its count; given a count, it reads it only
  // to decide whether the manifest goes at the end, and one that cannot be
  // read simply stays.
  std::optional<int> recorded;
  if (options.undo) {
    std::string problem;
    recorded = recorded_count(console, problem);
    if (!recorded && options.count_source == CountSource::kDefault) {
      console.error(problem);
      return kExitUsage;
    }
  }
  int count = 0;
  if (!resolve_count(options, direction, in, console, recorded, count)) {
    return kExitUsage;
  }

  // From here on a request to stop waits for the rename in progress.
  defer_stop_requests();
  const bool list_renames = options.verbose || options.dry_run;
  const PassSummary summary = run_rename_pass(
      direction, 1, count, choose_rename(options),
      [&](const char* from, const char* to, const RenameResult& result) {
        if (result.error != 0) {
          console.error("cannot rename " + console.quoted(from) + " to " + console.quoted(to),
                        result.error);
        } else if (list_renames) {
          console.line(console.quoted(from) + " -> " + console.quoted(to) +
                       (result.already_in_place ? " (already in place)" : ""));
        }
      },
      [] { return stop_request_signal() != 0; });

  if (summary.stopped) {
    console.error(interruption_message({.directory = options.directory,
                                        .undo = options.undo,
                                        .dry_run = options.dry_run,
                                        .count = count,
                                        .recorded = recorded,
                                        .renames_tried = summary.tried()},
                                       native_shell_family()));
    console.finish_output();
    return 128 + stop_request_signal();
  }
  int status = summary.failed == 0 ? kExitSuccess : kExitFailure;
  if (!finish_manifest(options, count, recorded, summary, console)) {
    status = kExitFailure;
  }
  if (!console.finish_output()) {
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
