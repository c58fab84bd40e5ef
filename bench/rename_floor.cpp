// The floor: the renames and manifest of a conversion with nothing but a bare
// loop of no-replace rename system calls, in each directory named in turn.
// With --sync it also syncs each .info and its directory, as pairconv does to
// make the manifest durable: in a directory of a few pairs those two syncs
// cost more than all the renames, so a floor without them says nothing of
// what the rest of a run costs there.
// Usage: rename_floor [--sync] DIR... < count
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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--sync") == 0) {
    // The directories then start at argv[2], where the helper takes argv[1].
    return convert_each_fixture(argc - 1, argv + 1, move,
                                [] { return sync_file(".info") && sync_file("."); });
  }
  return convert_each_fixture(argc, argv, move);
}
