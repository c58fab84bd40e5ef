// Process set-up on POSIX systems.
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>
#include <thread>

#include "process_setup.h"
#include "progress.h"

namespace pairconv {

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

namespace {
bool output_closed_at_start = false;
}  // namespace

void ensure_standard_streams_open() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      output_closed_at_start = output_closed_at_start || fd == STDOUT_FILENO;
      // The lowest free descriptor is `fd` itself, since the ones below are open.
      ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
  }
}

bool standard_output_closed_at_start() {
  return output_closed_at_start;
}

void keep_running_when_writes_fail() {
  (void)std::signal(SIGPIPE, SIG_IGN);
  // Past a file-size limit (ulimit -f) the write fails with EFBIG, which is
  // reported like any other, instead of the signal ending the process with
  // a temporary file left behind.
  (void)std::signal(SIGXFSZ, SIG_IGN);
}

const Conventions& native_conventions() {
  return kPosixConventions;
}

bool standard_input_is_terminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

unsigned processors_available() {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  }
#endif
  return std::max(1U, std::thread::hardware_concurrency());
}

std::size_t descriptors_free() {
  // Beyond this the open descriptors are not worth counting: every job the
  // run may start finds its own.
  constexpr rlim_t kPlenty = 4096;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > kPlenty) {
    return std::numeric_limits<std::size_t>::max();
  }
  std::size_t open = 0;
  for (int fd = 0; static_cast<rlim_t>(fd) < limit.rlim_cur; ++fd) {
    open += ::fcntl(fd, F_GETFD) != -1 ? 1 : 0;
  }
  return static_cast<std::size_t>(limit.rlim_cur) - open;
}

bool standard_error_is_terminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

int standard_error_columns() {
  struct winsize size {};
  return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

bool standard_error_in_foreground() {
  const pid_t foreground = ::tcgetpgrp(STDERR_FILENO);
  // A terminal that is not this process's controlling one (standard error
  // sent to another window's) has no jobs of this session to make way for.
  return foreground == -1 || foreground == ::getpgrp();
}

TerminalQueries standard_error_terminal() {
  return {.columns = standard_error_columns, .in_foreground = standard_error_in_foreground};
}

}  // namespace pairconv
