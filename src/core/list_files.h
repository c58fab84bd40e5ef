// The lists a run over many directories writes beside its changes: the
// directories that did not come out clean (--failed-list) and those an
// interrupted run is rolled back by. Each goes through the disk as a
// manifest does (a temporary file renamed into place) and its filesystem is
// synced with the run's changes, before the message that names it: a list
// the run points to after a power cut is there, whole.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conventions.h"
#include "disk.h"
#include "durability.h"

namespace pairconv {

// A file's directory, as a disk enters it ("." for none), and its name.
struct ListPlace {
  std::string directory;
  std::string name;
};
ListPlace place_of(const std::string& path, const Conventions& conventions);

class ListWriter {
 public:
  // Lists are written through disks from `new_disk`, and the filesystem of
  // each is noted in `changed`, to be synced with the run's changes.
  ListWriter(std::function<std::unique_ptr<Disk>()> new_disk, const Conventions& conventions,
             ChangedFilesystems& changed)
      : new_disk_(std::move(new_disk)), conventions_(conventions), changed_(changed) {}

  // Replaces the file `path` with `contents`: "" or the reason it could not.
  // What is not a regular file (a device, a FIFO, a symbolic link) is
  // written into as it is instead, and, `before_the_run`, left untouched:
  // a FIFO's reader would take an empty list for the whole of it.
  std::string replace(const std::string& path, std::string_view contents,
                      bool before_the_run = false);

  // Writes `contents` to a new file `stem`.N, for the first N free, in the
  // first of `directories` ("" the working one) that takes it, never
  // replacing a file: "" and the file's `path`, or the first directory's
  // reason.
  std::string write_new(const std::vector<std::string>& directories, std::string_view stem,
                        std::string_view contents, std::string& path);

 private:
  std::function<std::unique_ptr<Disk>()> new_disk_;
  const Conventions& conventions_;
  ChangedFilesystems& changed_;
};

}  // namespace pairconv
