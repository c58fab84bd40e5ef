// Makes a fresh fixture: DIR with pairs 1..N, empty files. A rename never
// touches a file's data, and freeing data blocks is what makes removing a
// fixture slow (a millisecond a file on a disk mounted with discard), so the
// files have none. With a count of directories D, DIR instead holds d1..dD,
// each with pairs 1..N: an archive of many small directories. With
// --width=W first, the numbers are zero-padded to W digits (001.in, 001.ans),
// as --from=%0Wd.in,%0Wd.ans reads them.
// Usage: make_fixture [--width=W] DIR N [D]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

int width = 1;  // the fewest digits of a pair number

// Makes pairs 1..`pairs` in the current directory.
bool make_pairs(long pairs) {
  char name[32];
  for (long pair = 1; pair <= pairs; ++pair) {
    for (const char* suffix : {"in", "ans"}) {
      std::snprintf(name, sizeof name, "%0*ld.%s", width, pair, suffix);
      const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0 || ::close(fd) != 0) {
        std::perror(name);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strncmp(argv[1], "--width=", 8) == 0) {
    width = static_cast<int>(std::strtol(argv[1] + 8, nullptr, 10));
    --argc;
    ++argv;
  }
  if (argc < 3 || argc > 4 || ::mkdir(argv[1], 0755) != 0 || ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: make_fixture [--width=W] NEW-DIR PAIRS [DIRECTORIES]\n");
    return 2;
  }
  const long pairs = std::strtol(argv[2], nullptr, 10);
  if (argc == 3) {
    return make_pairs(pairs) ? 0 : 1;
  }
  const long directories = std::strtol(argv[3], nullptr, 10);
  char name[32];
  for (long directory = 1; directory <= directories; ++directory) {
    std::snprintf(name, sizeof name, "d%ld", directory);
    if (::mkdir(name, 0755) != 0 || ::chdir(name) != 0) {
      std::perror(name);
      return 1;
    }
    if (!make_pairs(pairs) || ::chdir("..") != 0) {
      return 1;
    }
  }
  return 0;
}
