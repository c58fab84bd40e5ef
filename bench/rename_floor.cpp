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
  char from[32];
  char to[32];
  int failed = 0;
  for (long pair = 1; pair <= count; ++pair) {
    std::snprintf(from, sizeof from, "%ld.in", pair);
    std::snprintf(to, sizeof to, ".%ld.in", pair);
    failed += ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0;
    std::snprintf(from, sizeof from, "%ld.ans", pair);
    std::snprintf(to, sizeof to, ".%ld.out", pair);
    failed += ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0;
  }
  std::FILE* manifest = std::fopen(".info", "w");
  if (manifest == nullptr) {
    return 1;
  }
  std::fprintf(manifest, "%d\n1000\n", count);
  return (std::fclose(manifest) != 0 || failed != 0) ? 1 : 0;
}
