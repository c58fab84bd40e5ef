// The floor: the renames and manifest of a conversion with nothing but a bare
// loop of no-replace rename system calls, in each directory named in turn.
// Usage: rename_floor DIR... < count
#include <fcntl.h>
#include <stdio.h>
#include <cstdio>

#include "bench_main.h"

int main(int argc, char** argv) {
  return convert_each_fixture(argc, argv, [](const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
  });
}
