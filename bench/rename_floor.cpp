// The floor: the renames and manifest of a conversion with nothing but a bare
// loop of no-replace rename system calls, in each directory named in turn.
// Without an option nothing is synced. With --sync-once the filesystem is
// synced once at the end (syncfs), as pairconv makes a run durable: the
// floor for a run that reports only what is on the disk. With --sync each
// .info and its directory are synced as they are written, as pairconv once
// did: in a directory of a few pairs those two syncs cost more than all its
// renames, and over many directories they add up where one sync does not.
// Usage: rename_floor [--sync | --sync-once] DIR... < count
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "bench_main.h"

namespace {

bool move(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
}

bool sync_file(const char* name) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

// Syncs the filesystem the current directory is on.
bool sync_filesystem() {
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const bool synced = ::syncfs(fd) == 0;
  return ::close(fd) == 0 && synced;
}

}  // namespace

int main(int argc, char** argv) {
  // With an option the directories start at argv[2], where the helper takes argv[1].
  if (argc > 1 && std::strcmp(argv[1], "--sync") == 0) {
    return convert_each_fixture(argc - 1, argv + 1, move,
                                [] { return sync_file(".info") && sync_file("."); });
  }
  if (argc > 1 && std::strcmp(argv[1], "--sync-once") == 0) {
    // Back where it started, on the filesystem of the directories.
    const int status = convert_each_fixture(argc - 1, argv + 1, move);
    return status == 0 && !sync_filesystem() ? 1 : status;
  }
  return convert_each_fixture(argc, argv, move);
}
