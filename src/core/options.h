// The command line: what the user asked for, read the way getopt_long reads
// it (short options may be bundled, long ones abbreviated to any unambiguous
// prefix, "--" ends the options).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "conventions.h"
#include "source_naming.h"

namespace pairconv {

enum class CountSource {
  kDefault,   // standard input; for an undo, the manifest
  kArgument,  // --count=N
  kAuto,      // --count=auto
};

struct Options {
  bool show_help = false;
  bool show_version = false;
  bool dry_run = false;
  bool verbose = false;
  bool undo = false;
  bool resume = false;  // handle each file by where it stands on disk now
  std::optional<std::string> directory;
  CountSource count_source = CountSource::kDefault;
  int count = 0;  // with CountSource::kArgument
  // The directories to work in, in the order given (relative to `directory`
  // when both are given); none means the one directory of a single run.
  std::vector<std::string> directories;
  // A file of directory names, NUL-separated, in place of operands ("-"
  // for standard input); none given, a list is never the current directory.
  std::optional<std::string> files0_from;
  // Where the directories that did not come out clean are written,
  // NUL-separated, for --files0-from to read back.
  std::optional<std::string> failed_list;
  // The data names, n.in and n.ans unless --from gives others.
  SourceNaming from = default_naming();
  // Report whether each directory is a complete converted set, changing
  // nothing.
  bool check = false;
  int jobs = 0;               // directories worked in at a time; 0 for the default
  bool show_progress = true;  // on a terminal

  // Whether the run works over a list of directories (operands or a file
  // of them) rather than in one directory.
  [[nodiscard]] bool over_directories() const {
    return !directories.empty() || files0_from.has_value();
  }
};

// The most directories worked in at a time that --jobs accepts.
inline constexpr int kMaxJobs = 256;

struct ParsedArguments {
  Options options;
  std::string error;          // empty when the arguments are valid
  bool suggest_help = false;  // whether the error is about usage itself
};

// Reads the arguments that follow the program name; the directories are
// moved out of them, as an archive may name many. A --from pattern is read
// by the file names of the system of `conventions`.
ParsedArguments parse_arguments(std::vector<std::string> arguments,
                                const Conventions& conventions = kPosixConventions);

// What standard error gets for arguments that are not valid: the error,
// and for an error of usage a pointer to --help.
std::string usage_error_text(const ParsedArguments& parsed);

// The text of --help, in the habits of the system of `conventions`: /? and
// the documents of the ZIP on Windows, the man page on POSIX.
std::string usage_text(const Conventions& conventions = kPosixConventions);

// The text of --version: name and version, copyright and license, in the
// form GNU tools print (and help2man reads).
std::string version_text();

}  // namespace pairconv
