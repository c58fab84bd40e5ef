// The design pairconv replaces: one command interpreter per file, here with
// the system's `mv -n`. Usage: process_per_file DIR < count
#include <cstdio>

#include <cstdlib>
#include "bench_main.h"

int main(int argc, char** argv) {
  int count = 0;
  if (!enter_fixture_and_read_count(argc, argv, count)) {
    return 2;
  }
  char command[1010];
  for (long pair = 1; pair <= count; ++pair) {
    std::snprintf(command, sizeof command, "mv -n %ld.in .%ld.in", pair, pair);
    (void)std::system(command);
    std::snprintf(command, sizeof command, "mv -n %ld.ans .%ld.out", pair, pair);
    (void)std::system(command);
  }
  std::FILE* manifest = std::freopen(".info", "w", stdout);
  if (manifest != nullptr) {
    std::printf("%d\n1000\n", count);
  }
  return 0;
}
