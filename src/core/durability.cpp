#include "durability.h"

#include <utility>

namespace pairconv {

bool make_durable(Disk& disk, Console& console) {
  if (const SysError error = disk.sync_filesystem(); error != 0) {
    console.error("cannot make the changes durable on the disk", disk.describe_error(error));
    return false;
  }
  return true;
}

void ChangedFilesystems::note(Disk& disk, const std::string& path) {
  FileIdentity identity;
  // A directory whose device cannot be told is synced on its own.
  std::string filesystem = disk.identify(".", identity) == 0
                               ? "device " + std::to_string(identity.device)
                               : "directory " + path;
  const std::lock_guard<std::mutex> hold(mutex_);
  // emplace leaves an existing entry alone, so the first directory noted stands for its
  // filesystem.
  directory_on_filesystem_.emplace(std::move(filesystem), path);
}

void ChangedFilesystems::note_kept(Disk& disk) {
  const std::lock_guard<std::mutex> hold(mutex_);
  kept_.push_back(&disk);
}

void ChangedFilesystems::take_from(ChangedFilesystems& other) {
  const std::scoped_lock hold(mutex_, other.mutex_);
  directory_on_filesystem_.insert(other.directory_on_filesystem_.begin(),
                                  other.directory_on_filesystem_.end());
}

bool ChangedFilesystems::make_durable(const std::function<std::unique_ptr<Disk>()>& new_disk,
                                      Console& console) {
  bool durable = true;
  for (Disk* disk : kept_) {
    durable = pairconv::make_durable(*disk, console) && durable;
  }
  for (const auto& [filesystem, path] : directory_on_filesystem_) {
    const std::unique_ptr<Disk> disk = new_disk();
    if (const SysError error = disk->enter_directory(path); error != 0) {
      console.error("cannot make the changes in " + quoted(path) + " durable on the disk",
                    disk->describe_error(error));
      durable = false;
      continue;
    }
    durable = pairconv::make_durable(*disk, console) && durable;
  }
  return durable;
}

}  // namespace pairconv
