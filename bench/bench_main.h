// What the bench programs share: reading the count from standard input, then
// in each fixture directory named by the arguments the renames of a
// conversion, each made by the program's own `move`, and the manifest.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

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

// Converts each directory named by the arguments in turn, with the one count
// read from standard input, and then calls `finish` there (which says whether
// it succeeded): one directory for a plain fixture, many for an archive. Each
// name is taken from where the program started, so it comes back there
// between directories. The exit status for main.
template <typename Move, typename Finish>
int convert_each_fixture(int argc, char** argv, Move move, Finish finish) {
  int count = 0;
  if (argc < 2 || std::scanf("%d", &count) != 1) {
    return 2;
  }
  const int start = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (start < 0) {
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc && status != 2; ++i) {
    if (::chdir(argv[i]) != 0) {
      status = 2;
    } else if (convert_with(count, move) != 0 || !finish()) {
      status = 1;
    }
    if (::fchdir(start) != 0) {
      status = 2;
    }
  }
  ::close(start);
  return status;
}

template <typename Move>
int convert_each_fixture(int argc, char** argv, Move move) {
  return convert_each_fixture(argc, argv, move, [] { return true; });
}
