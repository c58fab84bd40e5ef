// Runs one command and says what it cost: wall-clock time from a monotonic
// clock, and the CPU time (user and system) that wait4 reports for the
// command and the children it waited for. GNU time prints these only to the
// hundredth of a second, too coarse for a dry run of a few tens of
// milliseconds. Standard input comes from INPUT and standard output goes to
// OUTPUT; no shell runs between.
//
//   timed_run INPUT OUTPUT PROGRAM [ARGUMENT]...
//
// prints "WALL USER SYSTEM" in seconds and exits with the command's status
// (128 + N when signal N ended it).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>

extern char** environ;

namespace {

double seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6;
}

double seconds(const timespec& time) {
  return static_cast<double>(time.tv_sec) + time.tv_nsec / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: timed_run INPUT OUTPUT PROGRAM [ARGUMENT]...\n");
    return 2;
  }
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0 ||
      ::posix_spawn_file_actions_addopen(&actions, 0, argv[1], O_RDONLY, 0) != 0 ||
      ::posix_spawn_file_actions_addopen(&actions, 1, argv[2], O_WRONLY | O_CREAT | O_TRUNC,
                                         0644) != 0) {
    std::perror("timed_run");
    return 2;
  }
  timespec start{};
  timespec end{};
  pid_t pid = 0;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  const int error = ::posix_spawnp(&pid, argv[3], &actions, nullptr, argv + 3, environ);
  if (error != 0) {
    std::fprintf(stderr, "timed_run: cannot run %s\n", argv[3]);
    return 127;
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) {
    std::perror("timed_run: wait4");
    return 2;
  }
  ::clock_gettime(CLOCK_MONOTONIC, &end);
  std::printf("%.6f %.6f %.6f\n", seconds(end) - seconds(start), seconds(usage.ru_utime),
              seconds(usage.ru_stime));
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
