// The filesystems the built program is tried on, each made and mounted for
// one test and taken down again with all that its making took: the mount,
// the loop device, the FUSE driver, the ssh server.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "program_harness.h"

namespace pairconv::testing {

// Why a filesystem cannot be made here (no root, no loop device, no driver
// in the kernel, no FUSE, a package missing): the test skips itself with it.
struct Unavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A filesystem mounted for one test. Going, it unmounts, stops the daemons
// it started and gives its loop device back, in the reverse order of their
// making, then removes its scratch directory; a step that fails fails the
// test, naming what was left.
class MountedFilesystem {
 public:
  MountedFilesystem();
  ~MountedFilesystem();
  MountedFilesystem(const MountedFilesystem&) = delete;
  MountedFilesystem& operator=(const MountedFilesystem&) = delete;

  // Where the test's files are: the root of the mounted filesystem.
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path operator/(const std::string& name) const { return root_ / name; }

  // For the rows: the scratch directory (images, mount points, keys),
  // the root once mounted, and a step of the taking down.
  const std::filesystem::path& scratch() const { return scratch_.path(); }
  void set_root(std::filesystem::path root) { root_ = std::move(root); }
  void on_teardown(std::string what, std::function<void()> step);

 private:
  TempDir scratch_;
  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::function<void()>>> teardown_;
};

struct FilesystemRow {
  std::string name;  // which filesystem, through which driver
  // Keeps owners and permission bits as a Linux filesystem does, and lets
  // another user in (FUSE mounts admit only the user who made them).
  bool posix_owners;
  // Makes it and mounts it in `mounted`, holding `initial` (the lower
  // layer's files for overlayfs), or throws Unavailable.
  std::function<void(MountedFilesystem& mounted, const Tree& initial)> mount;
};

const std::vector<FilesystemRow>& filesystem_rows();

// Writes `tree`, as read_tree gives it, under `root`.
void write_tree(const std::filesystem::path& root, const Tree& tree);

// How the filesystem holding `dir` renames without replacing, found by
// trying it on scratch files there as the program would.
struct Renaming {
  bool atomic = false;  // renameat2 with RENAME_NOREPLACE
  bool links = false;   // hard links, for a rename by link then unlink
};
Renaming renaming_in(const std::filesystem::path& dir);

// Whether the filesystem holding `dir` keeps a file's permission bits.
bool keeps_modes(const std::filesystem::path& dir);

// Moves the test process into a mount namespace of its own, where it can,
// so that what it mounts is seen by it and its children alone, and goes
// with it should it be killed before it unmounts.
void use_mounts_of_its_own();

}  // namespace pairconv::testing
