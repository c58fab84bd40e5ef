#include "interruption.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace pairconv {
namespace {

TEST(StopRequests, BeforeAnyChangeTheFirstEndsTheProcessWithAWord) {
  EXPECT_EXIT(
      {
        catch_stop_requests();
        std::raise(SIGINT);
        ::_exit(1);
      },
      ::testing::KilledBySignal(SIGINT), "interrupted before any rename; nothing was changed");
}

TEST(StopRequests, OnceChangesBeginTheFirstIsNotedAndASecondEndsTheProcessAtOnce) {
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

TEST(StopRequests, TheEndIsByTheSignalNoted) {
  EXPECT_EXIT(
      {
        catch_stop_requests();
        defer_stop_requests();
        std::raise(SIGHUP);
        end_by_stop_request();
      },
      ::testing::KilledBySignal(SIGHUP), "");
}

TEST(StopRequests, ASignalTheCallerIgnoresStaysIgnored) {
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

TEST(ClosedOutput, AWriteToAPipeWithoutReaderFailsInsteadOfEndingTheProcess) {
  EXPECT_EXIT(
      {
        keep_running_when_output_closes();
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
