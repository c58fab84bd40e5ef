// Makes a fresh fixture: DIR with pairs 1..N, empty files. A rename never
// touches a file's data, and freeing data blocks is what makes removing a
// fixture slow (a millisecond a file on a disk mounted with discard), so the
// files have none. Usage: make_fixture DIR N
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

int main(int argc, char** argv) {
  if (argc != 3 || ::mkdir(argv[1], 0755) != 0 || ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: make_fixture NEW-DIR PAIRS\n");
    return 2;
  }
  const long pairs = std::strtol(argv[2], nullptr, 10);
  char name[32];
  for (long pair = 1; pair <= pairs; ++pair) {
    for (const char* suffix : {"in", "ans"}) {
      std::snprintf(name, sizeof name, "%ld.%s", pair, suffix);
      const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0 || ::close(fd) != 0) {
        std::perror(name);
        return 1;
      }
    }
  }
  return 0;
}
