#include "archive_run.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "count_sources.h"
#include "directory_run.h"
#include "identity_set.h"

namespace pairconv {

namespace {

// Whether `path` names its directory from the top of a filesystem, not
// from where the run started.
bool is_absolute(const std::string& path, const Conventions& conventions) {
  if (path.starts_with('/')) {
    return true;
  }
  return conventions.shells == ShellFamily::kWindows &&
         (path.starts_with('\\') || (path.size() >= 2 && path[1] == ':'));
}

// What became of one directory, kept small: an archive may hold many.
struct Record {
  // Done: its work ended, clean or not (the troubles are kept apart).
  enum class State : std::uint8_t { kNotStarted, kDone, kStopped };
  State state = State::kNotStarted;
  bool started = false;  // its pass began
  bool has_recorded = false;
  int count = 0;
  int recorded = 0;  // what .info recorded when an undo started, with has_recorded
};

// Where a pass stopped: only the directories in progress have one.
struct PassStop {
  std::int64_t renames_tried = 0;
  std::int64_t last_pair_moved = 0;
};

// The directories, handed out in the order given to the jobs that ask.
class Archive {
 public:
  Archive(const Options& options, const RunContext& context, ProgressLine& line, Progress& progress,
          OutputState& output, std::optional<int> count_read_once)
      : options_(options),
        context_(context),
        line_(line),
        progress_(progress),
        output_(output),
        count_read_once_(count_read_once),
        records_(options.directories.size()) {}

  // Works in directories until none is left or a request to stop came.
  void work() {
    for (;;) {
      std::unique_ptr<Disk> disk = context_.new_disk();
      std::size_t index = 0;
      bool entered = false;
      bool again = false;
      {
        // Handed out and entered in the order given, so that of two names
        // of one directory the first is the one worked in.
        const std::lock_guard<std::mutex> hold(mutex_);
        index = next_++;
        if (index >= records_.size() || context_.stop_requests.requested_signal() != 0) {
          return;
        }
        entered = disk->enter_directory(path(index)) == 0;
        FileIdentity identity;
        again = entered && disk->identify(".", identity) == 0 && !visited_.insert(identity);
      }
      if (again) {
        records_[index].state = Record::State::kDone;
        if (options_.verbose) {
          Console console(context_.out, context_.err, context_.write_text);
          console.set_progress_line(&line_);
          console.share_output(output_);
          console.error(quoted(path(index)) + " was worked in already under another name");
        }
      } else {
        work_in(index, *disk, entered);
      }
      progress_.directory_done();
    }
  }

  [[nodiscard]] const std::vector<Record>& records() const { return records_; }

  // Where the pass of directory `index` stopped; a directory whose pass
  // ended made all its renames, its last pair the last moved.
  [[nodiscard]] PassStop stop_of(std::size_t index) const {
    if (const auto found = stops_.find(index); found != stops_.end()) {
      return found->second;
    }
    const int count = records_[index].count;
    return {2 * std::int64_t{count}, count};
  }

  // Where directory `index` is, as the user sees it from where the run started.
  [[nodiscard]] std::string path(std::size_t index) const {
    const std::string& operand = options_.directories[index];
    if (!options_.directory || is_absolute(operand, context_.conventions)) {
      return operand;
    }
    return joined_path(*options_.directory, operand, context_.conventions.path_separator);
  }

  void note_trouble(std::size_t index, std::string trouble) {
    const std::lock_guard<std::mutex> hold(mutex_);
    troubles_.emplace_back(index, std::move(trouble));
  }

  // Why each directory that did not come out clean did not, in the order given.
  [[nodiscard]] std::vector<std::pair<std::size_t, std::string>> troubles() const {
    std::vector<std::pair<std::size_t, std::string>> sorted = troubles_;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }

 private:
  void work_in(std::size_t index, Disk& disk, bool entered) {
    Console console(context_.out, context_.err, context_.write_text);
    console.set_progress_line(&line_);
    console.share_output(output_);
    const DirectoryOutcome outcome =
        work_in_directory(options_, {.disk = disk,
                                     .console = console,
                                     .stop_requests = context_.stop_requests,
                                     .conventions = context_.conventions,
                                     .directory = path(index),
                                     .count_read_once = count_read_once_,
                                     .in = context_.in,
                                     .in_is_terminal = context_.in_is_terminal,
                                     .progress = &progress_,
                                     .output_shared = true,
                                     .entered = entered});
    Record& record = records_[index];
    record.started = outcome.started;
    record.count = outcome.count;
    record.has_recorded = outcome.recorded.has_value();
    record.recorded = outcome.recorded.value_or(0);
    if (outcome.stopped) {
      record.state = Record::State::kStopped;
      const std::lock_guard<std::mutex> hold(mutex_);
      stops_[index] = {outcome.stopped->renames_tried, outcome.stopped->last_pair_moved};
      return;
    }
    record.state = Record::State::kDone;
    if (outcome.status != kExitSuccess) {
      note_trouble(index, outcome.trouble);
    }
  }

  const Options& options_;
  const RunContext& context_;
  ProgressLine& line_;
  Progress& progress_;
  OutputState& output_;
  std::optional<int> count_read_once_;
  std::vector<Record> records_;
  std::size_t next_ = 0;
  std::mutex mutex_;
  // The directories met so far, by device and file number: a directory
  // named twice (a, a/, a link to it) is worked in once, and never refused
  // by its own lock.
  IdentitySet visited_;
  std::map<std::size_t, PassStop> stops_;
  std::vector<std::pair<std::size_t, std::string>> troubles_;
};

std::string count_option_of(const Options& options, std::optional<int> count_read_once) {
  switch (options.count_source) {
    case CountSource::kArgument:
      return "--count=" + std::to_string(options.count);
    case CountSource::kAuto:
      return "--count=auto";
    case CountSource::kDefault:
      break;
  }
  return count_read_once ? "--count=" + std::to_string(*count_read_once) : "";
}

StoppedArchive stopped_archive(const Options& options, const Archive& archive,
                               std::optional<int> count_read_once) {
  StoppedArchive stopped{.directory = options.directory,
                         .undo = options.undo,
                         .dry_run = options.dry_run,
                         .count_option = count_option_of(options, count_read_once),
                         .directories = static_cast<std::int64_t>(archive.records().size())};
  for (std::size_t index = 0; index < archive.records().size(); ++index) {
    const Record& record = archive.records()[index];
    const std::string& name = options.directories[index];
    if (record.state == Record::State::kNotStarted) {
      stopped.not_started.push_back(name);
    } else if (record.started) {
      const PassStop stop = archive.stop_of(index);
      stopped.touched.push_back(
          {.name = name,
           .in_progress = record.state == Record::State::kStopped,
           .count = record.count,
           .recorded = record.has_recorded ? std::optional<int>(record.recorded) : std::nullopt,
           .renames_tried = stop.renames_tried,
           .last_pair_moved = stop.last_pair_moved});
    }
  }
  return stopped;
}

}  // namespace

int default_jobs(unsigned processors) {
  return static_cast<int>(std::clamp(4 * processors, 4U, 16U));
}

int run_archive(const Options& options, const RunContext& context, Console& console,
                ProgressLine& progress_line) {
  // A count on standard input is read once, for every directory.
  std::optional<int> count_read_once;
  if (options.count_source == CountSource::kDefault && !options.undo) {
    count_read_once = count_from_standard_input(context.in, console, context.in_is_terminal);
    if (!count_read_once) {
      return kExitUsage;
    }
  }
  const std::size_t directories = options.directories.size();
  Progress progress(progress_line, static_cast<std::int64_t>(directories), context.clock);
  OutputState output;
  console.share_output(output);
  Archive archive(options, context, progress_line, progress, output, count_read_once);
  const auto jobs = std::min<std::size_t>(
      directories, options.jobs > 0 ? static_cast<std::size_t>(options.jobs)
                                    : static_cast<std::size_t>(
                                          default_jobs(std::thread::hardware_concurrency())));
  {
    std::vector<std::jthread> helpers;
    for (std::size_t job = 1; job < jobs; ++job) {
      helpers.emplace_back([&] { archive.work(); });
    }
    archive.work();
  }
  progress.finish();

  const std::vector<Record>& records = archive.records();
  const bool interrupted = std::any_of(records.begin(), records.end(), [](const Record& record) {
    return record.state == Record::State::kStopped || record.state == Record::State::kNotStarted;
  });
  if (interrupted) {
    for (const std::string& line : archive_interruption_message(
             stopped_archive(options, archive, count_read_once), context.conventions.shells)) {
      console.error(line);
    }
    console.finish_output();
    return 128 + context.stop_requests.requested_signal();
  }
  const auto troubles = archive.troubles();
  // Output lost is the run's, said once, whichever directory met it.
  const bool output_done = console.finish_output();
  if (troubles.empty()) {
    return output_done ? kExitSuccess : kExitFailure;
  }
  const bool none_changed = std::none_of(records.begin(), records.end(),
                                         [](const Record& record) { return record.started; });
  if (directories > 1) {
    console.error(with_thousands(static_cast<std::int64_t>(troubles.size())) + " of " +
                  with_thousands(static_cast<std::int64_t>(directories)) +
                  " directories named did not come out clean:");
    for (const auto& [index, trouble] : troubles) {
      console.error(quoted(archive.path(index)) + ": " + trouble);
    }
  }
  return none_changed ? kExitUsage : kExitFailure;
}

}  // namespace pairconv
