/*
 * Breaks a pipe in a child process and expects the write to return EPIPE, not to raise a fatal
 * SIGPIPE.
 */
#include "process_setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

namespace pairconv {
namespace {

TEST(ClosedOutput, AWriteToAPipeWithoutReaderFailsInsteadOfEndingTheProcess) {
  // Exit code 0 needs both the failed write and EPIPE.
  EXPECT_EXIT(
      {
        keep_running_when_writes_fail();
        int ends[2];
        if (::pipe(ends) != 0) {
          ::_exit(1);
        }
        ::close(ends[0]);
        const bool failed = ::write(ends[1], "x", 1) == -1 && errno == EPIPE;
        ::_exit(failed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pairconv
