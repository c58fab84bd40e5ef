// A baseline: one `mv -n SRC DST` process per file, then the manifest written
// plainly. Usage: mv_per_file DIR... < count
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>

#include "bench_main.h"

extern char** environ;

namespace {

bool move(const char* from, const char* to) {
  char mv[] = "mv";
  char no_clobber[] = "-n";
  char* arguments[] = {mv, no_clobber, const_cast<char*>(from), const_cast<char*>(to), nullptr};
  pid_t pid = 0;
  int status = 0;
  return ::posix_spawnp(&pid, "mv", nullptr, nullptr, arguments, environ) == 0 &&
         ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  return convert_each_fixture(argc, argv, move);
}
