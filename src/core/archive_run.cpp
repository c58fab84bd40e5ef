#include "archive_run.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "account.h"
#include "archive_recovery.h"
#include "count_sources.h"
#include "directory_run.h"
#include "durability.h"
#include "exit_status.h"
#include "identity_set.h"
#include "list_files.h"
#include "run_status.h"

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
  bool changed = false;  // this run moved a file in it or took away its manifest
  bool clean = false;    // its pass ended and it came out clean
  bool has_recorded = false;
  int count = 0;
  int recorded = 0;                  // what .info recorded when an undo started, with has_recorded
  std::int64_t last_pair_moved = 0;  // by this run
};

// How far a pass got: only the directories in progress keep one.
struct PassStop {
  std::int64_t renames_tried = 0;
};

// The directories, handed out in the order given to the jobs that ask; or
// the one directory of a run that names none (the current one, or -C's).
class Archive {
 public:
  Archive(const Options& options, const RunContext& context, ProgressLine& line, Progress& progress,
          OutputState& output, std::optional<int> count_read_once, std::size_t jobs,
          bool one_directory)
      : options_(options),
        context_(context),
        line_(line),
        progress_(progress),
        output_(output),
        count_read_once_(count_read_once),
        jobs_(jobs),
        one_directory_(one_directory),
        records_(one_directory ? 1 : options.directories.size()) {}

  // Works in directories until none is left or a request to stop came.
  void work() {
    if (one_directory_) {
      // On the run's own disk, which the caller may have entered already.
      Disk& disk = context_.disk;
      Console console(context_.out, context_.err, context_.write_text);
      set_up(console, 0);
      work_in(0, disk, options_.directory ? disk.enter_directory(*options_.directory) : 0, console);
      progress_.directory_done();
      return;
    }
    for (;;) {
      std::unique_ptr<Disk> disk = context_.new_disk();
      std::size_t index = 0;
      SysError enter_error = 0;
      bool again = false;
      bool stop = false;
      {
        // Handed out and entered in the order given, so that of two names
        // of one directory the first is the one worked in.
        const std::lock_guard<std::mutex> hold(mutex_);
        index = next_++;
        if (index >= records_.size()) {
          return;
        }
        stop = context_.stop_requests.requested_signal() != 0;
        if (!stop) {
          enter_error = disk->enter_directory(path(index));
          FileIdentity identity;
          again =
              enter_error == 0 && disk->identify(".", identity) == 0 && !visited_.insert(identity);
        }
      }
      // Every directory handed out has its place in the output, said or
      // not, so that those after it are not kept waiting for it.
      Console console(context_.out, context_.err, context_.write_text);
      set_up(console, index);
      if (stop) {
        return;
      }
      if (again) {
        records_[index].state = Record::State::kDone;
        if (options_.verbose) {
          console.error(quoted(path(index)) + " was worked in already under another name");
        }
      } else {
        work_in(index, *disk, enter_error, console);
      }
      progress_.directory_done();
    }
  }

  [[nodiscard]] const std::vector<Record>& records() const { return records_; }

  // How far the pass of directory `index` got; a directory whose pass
  // ended tried all its renames.
  [[nodiscard]] PassStop stop_of(std::size_t index) const {
    if (const auto found = stops_.find(index); found != stops_.end()) {
      return found->second;
    }
    return {2 * std::int64_t{records_[index].count}};
  }

  // Where directory `index` is, as the user sees it from where the run started.
  [[nodiscard]] std::string path(std::size_t index) const {
    if (one_directory_) {
      return options_.directory.value_or("");
    }
    const std::string& operand = options_.directories[index];
    if (!options_.directory || is_absolute(operand, context_.conventions)) {
      return operand;
    }
    return joined_path(*options_.directory, operand, context_.conventions.path_separator);
  }

  void note_unclean(std::size_t index, std::string reason) {
    const std::lock_guard<std::mutex> hold(mutex_);
    unclean_.push_back({.index = index, .reason = std::move(reason)});
  }

  // The directories that did not come out clean, and why.
  [[nodiscard]] const std::vector<UncleanDirectory>& unclean() const { return unclean_; }

  // Makes what the jobs changed durable, once a filesystem; false after
  // saying why it could not.
  bool make_durable(Console& console) { return changed_.make_durable(context_.new_disk, console); }

  // Where the filesystems of the lists the run writes are noted too.
  ChangedFilesystems& changed_filesystems() { return changed_; }

  // For one directory: the status a run of it ends with, and where its
  // pass stood when a request stopped it.
  [[nodiscard]] int own_status() const { return own_status_; }
  [[nodiscard]] const std::optional<StoppedRun>& stopped_run() const { return stopped_run_; }

 private:
  // The console of directory `index`: beside other jobs it keeps its lines
  // until the directory is done, so that they come out together, and in the
  // order the directories were named.
  void set_up(Console& console, std::size_t index) {
    console.set_progress_line(&line_);
    console.share_output(output_);
    if (jobs_ > 1) {
      console.hold_in_order(index);
    }
  }

  void work_in(std::size_t index, Disk& disk, SysError enter_error, Console& console) {
    if (enter_error != 0) {
      const DirectoryOutcome outcome = cannot_enter(path(index), enter_error, disk, console);
      records_[index].state = Record::State::kDone;
      own_status_ = outcome.status;
      note_unclean(index, outcome.reason);
      return;
    }
    const DirectoryOutcome outcome = work_in_directory(
        options_, {.disk = disk,
                   .console = console,
                   .stop_requests = context_.stop_requests,
                   .conventions = context_.conventions,
                   .directory = one_directory_ ? options_.directory : std::optional(path(index)),
                   .count_read_once = count_read_once_,
                   .in = context_.in,
                   .in_is_terminal = context_.in_is_terminal,
                   .progress = &progress_});
    // What the run says it did is made durable before it reports: each
    // filesystem a pass began on (or could have changed) once.
    if (outcome.started && !options_.dry_run) {
      if (one_directory_) {
        changed_.note_kept(disk);
      } else {
        changed_.note(disk, path(index));
      }
    }
    if (one_directory_) {
      own_status_ = outcome.status;
      stopped_run_ = outcome.stopped;
    }
    Record& record = records_[index];
    record.started = outcome.started;
    record.changed = outcome.changed;
    record.count = outcome.count;
    record.has_recorded = outcome.recorded.has_value();
    record.recorded = outcome.recorded.value_or(0);
    record.last_pair_moved = outcome.last_pair_moved;
    if (outcome.stopped) {
      record.state = Record::State::kStopped;
      const std::lock_guard<std::mutex> hold(mutex_);
      stops_[index] = {outcome.stopped->renames_tried};
      return;
    }
    record.state = Record::State::kDone;
    record.clean = outcome.status == kExitSuccess;
    if (outcome.status != kExitSuccess) {
      note_unclean(index, outcome.reason.empty() ? outcome.trouble : outcome.reason);
    }
  }

  const Options& options_;
  const RunContext& context_;
  ProgressLine& line_;
  Progress& progress_;
  OutputState& output_;
  std::optional<int> count_read_once_;
  std::size_t jobs_;
  bool one_directory_;
  int own_status_ = 0;
  std::optional<StoppedRun> stopped_run_;
  std::vector<Record> records_;
  std::size_t next_ = 0;
  std::mutex mutex_;
  // The directories met so far, by device and file number: a directory
  // named twice (a, a/, a link to it) is worked in once, and never refused
  // by its own lock.
  IdentitySet visited_;
  std::map<std::size_t, PassStop> stops_;
  std::vector<UncleanDirectory> unclean_;
  ChangedFilesystems changed_;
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
                         .naming = options.from,
                         .directories = static_cast<std::int64_t>(archive.records().size()),
                         .directories_from_input = options.files0_from == "-"};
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
           .clean = record.clean,
           .changed = record.changed,
           .count = record.count,
           .recorded = record.has_recorded ? std::optional<int>(record.recorded) : std::nullopt,
           .renames_tried = stop.renames_tried,
           .last_pair_moved = record.last_pair_moved});
    }
  }
  return stopped;
}

}  // namespace

int default_jobs(unsigned processors) {
  return static_cast<int>(std::clamp(4 * processors, 4U, 16U));
}

std::size_t jobs_within(std::size_t descriptors_free) {
  // A job holds its directory (which is also its lock) and the descriptor
  // set aside for its manifest; one more leaves room for a listing or a
  // link made in place of a rename.
  constexpr std::size_t kDescriptorsPerJob = 3;
  return std::max<std::size_t>(1, descriptors_free / kDescriptorsPerJob);
}

namespace {

// The directories of --files0-from, read whole before any work so that the
// run knows how many there are; nothing (after saying why) when they
// cannot be read.
std::optional<std::vector<std::string>> listed_directories(const std::string& list_file,
                                                           const RunContext& context,
                                                           Console& console) {
  std::string contents;
  if (list_file == "-") {
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, context.in)) > 0;) {
      contents.append(buffer, got);
    }
    if (std::ferror(context.in) != 0) {
      console.error("cannot read the list of directories from standard input");
      return std::nullopt;
    }
  } else if (context.name_files == nullptr) {
    console.error("cannot read " + quoted(list_file) + ": no file can be read here");
    return std::nullopt;
  } else if (const SysError error = context.name_files->read_all(list_file, contents); error != 0) {
    console.error("cannot read " + quoted(list_file), context.name_files->describe_error(error));
    return std::nullopt;
  }
  std::string problem;
  std::vector<std::string> names = names_in_list(contents, problem);
  if (!problem.empty()) {
    console.error(quoted(list_file) + ": " + problem + "; nothing was changed");
    return std::nullopt;
  }
  return names;
}

// The list a roll-back reads, hidden so that a later `pairconv -- *` where
// it lies does not take it for a directory to convert.
constexpr const char* kRollBackListStem = ".pairconv-roll-back";
// And the one an interrupted run over directories from standard input
// finishes by.
constexpr const char* kFinishListStem = ".pairconv-finish";

// The way out of an interrupted run: the commands themselves where they fit
// a screen, else the same command with --resume and a list a group of
// directories to roll back by, written through `lists`.
std::vector<std::string> way_out(const StoppedArchive& stopped, const RunContext& context,
                                 ListWriter& lists) {
  const ShellFamily family = context.conventions.shells;
  std::vector<std::string> lines = archive_interruption_message(stopped, family);
  if (fits_a_screen(lines)) {
    return lines;
  }
  // A list a group; past a few groups (directories of many counts), one
  // list for the directories whose .info this run wrote, read back.
  constexpr std::size_t kMostGroups = 3;
  RollBackLists written{.groups = roll_back_groups(stopped)};
  if (written.groups.size() > kMostGroups) {
    written.groups = roll_back_groups(stopped, true);
  }
  // Directories that came on standard input cannot be given again by the
  // same command: those not finished get a list of their own.
  if (stopped.directories_from_input && context.name_files != nullptr &&
      unfinished_count(stopped) > 0) {
    std::string path;
    if (lists
            .write_new(context.name_files->new_list_directories(), kFinishListStem,
                       unfinished_list(stopped), path)
            .empty()) {
      written.unfinished_path = path;
    }
  }
  for (const RollBackGroup& group : written.groups) {
    std::string path;
    written.error = context.name_files == nullptr
                        ? "no file can be written here"
                        : lists.write_new(context.name_files->new_list_directories(),
                                          kRollBackListStem, group.names, path);
    if (!written.error.empty()) {
      break;
    }
    written.paths.push_back(path);
  }
  return archive_interruption_message_by_list(stopped, family, written);
}

// Whether --failed-list asks for standard output.
bool failed_list_to_output(const Options& options) {
  return options.failed_list && *options.failed_list == "-";
}

// Writes `list` where --failed-list asks; false after saying why it could not.
bool write_failed_list(const Options& options, ListWriter& lists, Console& console,
                       const std::string& list) {
  if (!options.failed_list) {
    return true;
  }
  if (failed_list_to_output(options)) {
    console.text(list);
    return true;
  }
  if (const std::string reason = lists.replace(*options.failed_list, list); !reason.empty()) {
    console.error("cannot write " + quoted(*options.failed_list), reason);
    return false;
  }
  return true;
}

}  // namespace

int run_archive(const Options& given, const RunContext& context, Console& console,
                ProgressLine& progress_line) {
  const bool one_directory = !given.over_directories();
  ChangedFilesystems lists_changed;
  ListWriter lists(context.new_list_disk ? context.new_list_disk : context.new_disk,
                   context.conventions, lists_changed);
  Options listed;
  if (given.files0_from) {
    std::optional<std::vector<std::string>> names =
        listed_directories(*given.files0_from, context, console);
    if (!names) {
      return kExitUsage;
    }
    listed = given;
    listed.directories = std::move(*names);
  }
  // A --failed-list that cannot be written is found before any work, and an
  // old list of failures is never retried as if it were this run's.
  if (!one_directory && given.failed_list && !failed_list_to_output(given)) {
    if (const std::string reason = lists.replace(*given.failed_list, "", true); !reason.empty()) {
      console.error("cannot write " + quoted(*given.failed_list), reason + "; nothing was changed");
      return kExitUsage;
    }
  }
  if (given.files0_from && listed.directories.empty()) {
    console.error("no directories named in " + quoted(*given.files0_from) + "; nothing to do");
    return kExitSuccess;
  }
  const Options& options = given.files0_from ? listed : given;
  // A count on standard input is read once, for every directory; one
  // directory reads it when it needs it.
  std::optional<int> count_read_once;
  if (!one_directory && options.count_source == CountSource::kDefault && !options.undo &&
      !options.check) {
    count_read_once = count_from_standard_input(context.in, console, context.in_is_terminal);
    if (!count_read_once) {
      return kExitUsage;
    }
  }
  const std::size_t directories = one_directory ? 1 : options.directories.size();
  Progress progress(progress_line, static_cast<std::int64_t>(directories), context.clock);
  OutputState output;
  console.share_output(output);
  std::size_t jobs = std::min<std::size_t>(
      directories, options.jobs > 0
                       ? static_cast<std::size_t>(options.jobs)
                       : static_cast<std::size_t>(default_jobs(
                             context.processors != 0 ? context.processors
                                                     : std::thread::hardware_concurrency())));
  if (jobs > 1 && context.descriptors_free != nullptr) {
    jobs = std::min(jobs, jobs_within(context.descriptors_free()));
  }
  Archive archive(options, context, progress_line, progress, output, count_read_once, jobs,
                  one_directory);
  std::vector<std::thread> helpers;
  for (std::size_t job = 1; job < jobs; ++job) {
    helpers.emplace_back([&] { archive.work(); });
  }
  archive.work();
  for (std::thread& helper : helpers) {
    helper.join();
  }
  progress.finish();

  const std::vector<Record>& records = archive.records();
  const std::vector<std::string> account = unclean_account(
      directories, archive.unclean(), [&](std::size_t index) { return archive.path(index); },
      options.check);
  const bool interrupted = std::any_of(records.begin(), records.end(), [](const Record& record) {
    return record.state == Record::State::kStopped || record.state == Record::State::kNotStarted;
  });
  // The lists are written before the run's one sync, and so are on the disk
  // when a message names them. Their names are where the user stands, as
  // the account's are.
  bool list_written = true;
  std::vector<std::string> way_out_lines;
  const auto write_lists = [&] {
    if (one_directory) {
      // One line, with the commands themselves: they always fit.
      if (interrupted && archive.stopped_run()) {
        way_out_lines = {interruption_message(*archive.stopped_run(), context.conventions.shells)};
      }
      return;
    }
    // Stopped, the directories not finished are listed too, so that the
    // retry from the list finishes the run.
    std::vector<UncleanDirectory> failed = archive.unclean();
    for (std::size_t index = 0; index < records.size(); ++index) {
      if (records[index].state != Record::State::kDone) {
        failed.push_back({.index = index});
      }
    }
    list_written = write_failed_list(
        options, lists, console,
        unclean_list(failed, [&](std::size_t index) { return archive.path(index); }));
    if (interrupted) {
      way_out_lines = way_out(stopped_archive(options, archive, count_read_once), context, lists);
    }
  };
#if defined(PAIRCONV_FAULT_LISTS_UNSYNCED)
  // The power-cut suite's broken build: the lists after the sync, unsynced.
  const bool durable = archive.make_durable(console);
  write_lists();
#else
  write_lists();
  archive.changed_filesystems().take_from(lists_changed);
  // Before anything is reported: what the run says it did is on the disk.
  const bool durable = archive.make_durable(console);
#endif
  FinishedRun finished{
      .one_directory = one_directory,
      .own_status = archive.own_status(),
      .unclean = archive.unclean().size(),
      .any_started = std::any_of(records.begin(), records.end(),
                                 [](const Record& record) { return record.started; }),
      .durable = durable,
      .lists_written = list_written,
      .stop_signal = interrupted ? context.stop_requests.requested_signal() : 0,
      .check = options.check};
  if (interrupted) {
    for (const std::string& line : way_out_lines) {
      console.error(line);
    }
    // What the run met before it stopped is told as well.
    for (const std::string& line : account) {
      console.error(line);
    }
    console.finish_output();
    return finished_status(finished);
  }
  // Output lost is the run's, said once, whichever directory met it.
  finished.output_done = console.finish_output();
  // One directory has said what it met; of many, the account gathers it.
  if (directories > 1) {
    for (const std::string& line : account) {
      console.error(line);
    }
  }
  return finished_status(finished);
}

}  // namespace pairconv
