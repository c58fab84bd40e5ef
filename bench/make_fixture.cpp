// Makes a fresh fixture: DIR with pairs 1..N, each file holding a line of its
// own. Usage: make_fixture DIR N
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
  char line[48];
  for (long pair = 1; pair <= pairs; ++pair) {
    for (const char* suffix : {"in", "ans"}) {
      std::snprintf(name, sizeof name, "%ld.%s", pair, suffix);
      const int length = std::snprintf(line, sizeof line, "%s %ld\n", suffix, pair);
      const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0 || ::write(fd, line, static_cast<size_t>(length)) != length || ::close(fd) != 0) {
        std::perror(name);
        return 1;
      }
    }
  }
  return 0;
}
