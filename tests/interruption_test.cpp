/*
 * Raises stop signals in a child process and judges how that child ends. Handling starts with
 * catch_stop_requests, under which a signal ends the process. After defer_stop_requests the first
 * one is only noted, for stop_request_signal to report and end_by_stop_request to act on.
 */
#include "interruption.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace pairconv {
namespace {

// Each death test starts a fresh process, so that no earlier test in this
// one (a whole run, say) has changed how requests to stop are handled.
class StopRequests : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StopRequests, BeforeAnyChangeTheFirstEndsTheProcessWithAWord) {
  EXPECT_EXIT(
      {
        catch_stop_requests();
        std::raise(SIGINT);
        ::_exit(1);
      },
      ::testing::KilledBySignal(SIGINT), "interrupted before any rename; nothing was changed");
}

TEST_F(StopRequests, OnceChangesBeginTheFirstIsNotedAndASecondEndsTheProcessAtOnce) {
  // Exit code 1 means SIGINT was not noted, 2 that SIGTERM failed to end the process.
  EXPECT_EXIT(
      {
        catch_stop_requests();
        defer_stop_requests();
        std::raise(SIGINT);
        if (stop_request_signal() != SIGINT) {
          ::_exit(1);
        }
        std::raise(SIGTERM);
        ::_exit(2);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

TEST_F(StopRequests, TheEndIsByTheSignalNoted) {
  EXPECT_EXIT(
      {
        catch_stop_requests();
        defer_stop_requests();
        std::raise(SIGHUP);
        end_by_stop_request();
      },
      ::testing::KilledBySignal(SIGHUP), "");
}

TEST_F(StopRequests, ASignalTheCallerIgnoresStaysIgnored) {
  // SIGHUP comes both before and after deferral: neither may end the child, and the second must
  // leave stop_request_signal at 0.
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        catch_stop_requests();
        std::raise(SIGHUP);
        defer_stop_requests();
        std::raise(SIGHUP);
        ::_exit(stop_request_signal() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pairconv
