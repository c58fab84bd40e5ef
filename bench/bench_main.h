// What the bench programs share: entering the fixture directory named by the
// one argument and reading the count from standard input, then the renames of
// a conversion, each made by the program's own `move`, and the manifest.
#pragma once

#include <unistd.h>

#include <cstdio>

inline bool enter_fixture_and_read_count(int argc, char** argv, int& count) {
  return argc == 2 && ::chdir(argv[1]) == 0 && std::scanf("%d", &count) == 1;
}

// Moves every pair from 1 to `count` in pass order with `move` (which says
// whether it succeeded), then writes .info; the exit status for main.
template <typename Move>
int convert_with(int count, Move move) {
  char from[32];
  char to[32];
  int failed = 0;
  for (long pair = 1; pair <= count; ++pair) {
    std::snprintf(from, sizeof from, "%ld.in", pair);
    std::snprintf(to, sizeof to, ".%ld.in", pair);
    failed += !move(from, to);
    std::snprintf(from, sizeof from, "%ld.ans", pair);
    std::snprintf(to, sizeof to, ".%ld.out", pair);
    failed += !move(from, to);
  }
  std::FILE* manifest = std::fopen(".info", "w");
  if (manifest == nullptr) {
    return 1;
  }
  std::fprintf(manifest, "%d\n1000\n", count);
  return (std::fclose(manifest) != 0 || failed != 0) ? 1 : 0;
}
