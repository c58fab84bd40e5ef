/*
 * Raises real signals in child processes and judges the handlers by how each child ends: by which
 * signal, or with which exit code. The children call stop_at_once first and, where changes are to
 * begin, stop_after_current_rename next. Each call is made on a new temporary object, so a noted
 * signal must outlive the object that set up the handlers.
 */
#include "system_stop_requests.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace pairconv {
namespace {

// The handlers are process-wide: each death test starts a fresh process.
class SystemStopRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SystemStopRequestsTest, BeforeAnyChangeTheFirstEndsTheProcessWithAWord) {
  EXPECT_EXIT(
      {
        SystemStopRequests().stop_at_once();
        std::raise(SIGINT);
        ::_exit(1);
      },
      ::testing::KilledBySignal(SIGINT), "interrupted before any rename; nothing was changed");
}

// The two signals differ so that the one that ends the child shows which was fatal. Exit code 1
// means the first was not noted, 2 that the second was survived.
TEST_F(SystemStopRequestsTest, OnceChangesBeginTheFirstIsNotedAndASecondEndsTheProcessAtOnce) {
  EXPECT_EXIT(
      {
        SystemStopRequests().stop_at_once();
        (void)SystemStopRequests().stop_after_current_rename();
        std::raise(SIGINT);
        if (SystemStopRequests().requested_signal() != SIGINT) {
          ::_exit(1);
        }
        std::raise(SIGTERM);
        ::_exit(2);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

TEST_F(SystemStopRequestsTest, TheEndIsByTheSignalNoted) {
  EXPECT_EXIT(
      {
        SystemStopRequests().stop_at_once();
        (void)SystemStopRequests().stop_after_current_rename();
        std::raise(SIGHUP);
        end_by_stop_request();
      },
      ::testing::KilledBySignal(SIGHUP), "");
}

// SIGHUP is raised after each of the two calls, since either could put a handler over SIG_IGN.
TEST_F(SystemStopRequestsTest, ASignalTheCallerIgnoresStaysIgnored) {
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        SystemStopRequests().stop_at_once();
        std::raise(SIGHUP);
        (void)SystemStopRequests().stop_after_current_rename();
        std::raise(SIGHUP);
        ::_exit(SystemStopRequests().requested_signal() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pairconv
