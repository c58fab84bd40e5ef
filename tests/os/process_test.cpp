#include "process_setup.h"

#include <gtest/gtest.h>
#include <sched.h>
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

// The default jobs follow the processors the process may run on, as taskset
// or a container's CPU set leaves them, not the machine's.
TEST(Processors, AreTheOnesTheProcessMayRunOn) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(processors_available(), static_cast<unsigned>(CPU_COUNT(&allowed)));
  EXPECT_EXIT(
      {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
          if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
          }
        }
        ::_exit(::sched_setaffinity(0, sizeof one, &one) == 0 && processors_available() == 1 ? 0
                                                                                             : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pairconv
