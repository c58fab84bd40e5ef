// The one wait on the disk a run makes. Renames and manifests go to the
// kernel as fast as it takes them; then, before the run reports, each
// filesystem it changed is synced once, so that whatever the run says it
// did (and status 0 above all) is on the disk, and the number of syncs does
// not grow with the directories.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "console.h"
#include "disk.h"

namespace pairconv {

// Makes durable what a run changed in the directory `disk` works in (and
// all else on its filesystem); false after saying why it could not.
bool make_durable(Disk& disk, Console& console);

// The filesystems a run over many directories changed, one directory of
// each, noted by its jobs as they go.
class ChangedFilesystems {
 public:
  // Notes that the directory `path`, which `disk` is in, was changed.
  void note(Disk& disk, const std::string& path);
  // Notes that the directory `disk` is in was changed, to be synced through
  // `disk` itself, which outlives the sync (the one directory of a run
  // without operands, which holds its lock).
  void note_kept(Disk& disk);
  // Notes the filesystems `other` noted, as if noted here.
  void take_from(ChangedFilesystems& other);
  // Syncs each filesystem noted, once, through a disk from `new_disk`;
  // false after saying why one could not be.
  bool make_durable(const std::function<std::unique_ptr<Disk>()>& new_disk, Console& console);

 private:
  std::mutex mutex_;
  // One changed directory of each filesystem, by its device.
  std::map<std::string, std::string> directory_on_filesystem_;
  std::vector<Disk*> kept_;
};

}  // namespace pairconv
