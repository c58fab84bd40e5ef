// A disk that forgets: directories in memory behind the Disk interface, on
// which every change and every sync is noted in one log, in the order the
// run made them, with the directory each belongs to. From the log it tells,
// for any moment of the run, every state a power cut then might leave on the
// disk, by the model in README.md beside this file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "disk.h"

namespace pairconv::crash {

// The files of one directory: name -> contents.
using Tree = std::map<std::string, std::string>;
// Directories by name.
using Layout = std::map<std::string, Tree>;

// One entry of the log.
struct Step {
  enum class Kind {
    kCreate,  // a new, empty file
    kWrite,   // a file's data, all of it
    kRename,  // no-replace, or over `to` with `over`
    kRemove,
    kSync,  // everything on `device` so far made durable
  };
  Kind kind = Kind::kSync;
  std::string directory;     // where it was done; for kSync the directory it was asked in
  std::uint64_t device = 0;  // the filesystem of that directory
  std::string name;          // the file created, written, renamed or removed
  std::string to;            // kRename: the new name
  bool over = false;         // kRename: replacing whatever `to` named
  std::uint64_t file = 0;    // kCreate, kWrite: the file
  std::string data;          // kWrite
};

// The step in a line, as a failure names it.
std::string describe(const Step& step);
// A layout in lines, one a directory.
std::string describe(const Layout& layout);

// The directories and the log they share, for every disk a run makes.
class Volume {
 public:
  // The directories of `start`, each on the device `devices` names (1 when
  // it names none), all of it durable.
  explicit Volume(const Layout& start, const std::map<std::string, std::uint64_t>& devices = {});
  Volume(const Volume&) = delete;
  Volume& operator=(const Volume&) = delete;

  // A disk in `directory` already, as a run without operands is given.
  std::unique_ptr<Disk> disk_in(const std::string& directory);
  // Disks in no directory until they enter one.
  std::function<std::unique_ptr<Disk>()> new_disk();

  // What a reader sees now.
  [[nodiscard]] Layout now() const;
  [[nodiscard]] std::vector<Step> log() const;

  // How many states a power cut after the first `cut` steps of the log may
  // leave, and each of them.
  [[nodiscard]] std::size_t count_states(std::size_t cut) const;
  void each_state(std::size_t cut, const std::function<void(const Layout&)>& visit) const;

  // Syncs asked for are then not done nor noted: a disk that drops them,
  // for the checks that must notice.
  void ignore_syncs() { ignore_syncs_ = true; }
  // Syncs asked for then fail with EIO, as a disk that lost a write tells.
  void fail_syncs() { fail_syncs_ = true; }
  // Called with each change as it is made, under the volume's lock: a
  // test's way to ask the run to stop at a known step.
  void on_change(std::function<void(const Step&)> watch) { on_change_ = std::move(watch); }

 private:
  friend class ForgetfulDisk;

  struct Directory {
    std::uint64_t device = 1;
    std::uint64_t number = 0;  // tells it from the other directories of the volume
    std::map<std::string, std::uint64_t> names;  // name -> file
  };
  using Files = std::map<std::uint64_t, std::string>;  // file -> data

  // Every state directory `name` alone may be left in after `cut` steps.
  [[nodiscard]] std::vector<Tree> states_of(const std::string& name, std::size_t cut) const;
  // Notes `step` in the log and does it on what a reader sees.
  void record(Step step);
  static void apply(const Step& step, std::map<std::string, std::uint64_t>& names, Files& files);

  mutable std::mutex mutex_;
  std::map<std::string, Directory> start_;
  Files start_files_;
  std::map<std::string, Directory> live_;
  Files live_files_;
  std::uint64_t next_file_ = 1;
  std::vector<Step> log_;
  bool ignore_syncs_ = false;
  bool fail_syncs_ = false;
  std::function<void(const Step&)> on_change_;
};

}  // namespace pairconv::crash
