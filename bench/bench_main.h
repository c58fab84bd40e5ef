// The start shared by the bench programs: enter the fixture directory named
// by the one argument and read the count from standard input.
#pragma once

#include <unistd.h>

#include <cstdio>

inline bool enter_fixture_and_read_count(int argc, char** argv, int& count) {
  return argc == 2 && ::chdir(argv[1]) == 0 && std::scanf("%d", &count) == 1;
}
