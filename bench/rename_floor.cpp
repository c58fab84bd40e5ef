// The floor: the renames and manifest of a conversion with nothing but a bare
// loop of no-replace rename system calls. Usage: rename_floor DIR < count
#include <fcntl.h>
#include <stdio.h>
#include <cstdio>

#include "bench_main.h"

int main(int argc, char** argv) {
  int count = 0;
  if (!enter_fixture_and_read_count(argc, argv, count)) {
    return 2;
  }
  return convert_with(count, [](const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
  });
}
