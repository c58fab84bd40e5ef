#include "stop_state.h"

#include "stop_requests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace pairconv {
namespace {

using Request = StopState::Request;

// What each request does, by where the run stands when it comes.
TEST(StopState, EachRequestByWhereTheRunStands) {
  {
    StopState state;
    EXPECT_EQ(state.request(2), Request::kEndNothingChanged);
    EXPECT_FALSE(state.begin_changes()) << "the process is ending: nothing may change";
    EXPECT_EQ(state.request(15), Request::kEndAlreadyEnding);
    EXPECT_EQ(state.noted_signal(), 0);
  }
  {
    StopState state;
    EXPECT_TRUE(state.begin_changes());
    EXPECT_TRUE(state.begin_changes()) << "every job begins";
    EXPECT_EQ(state.noted_signal(), 0);
    EXPECT_EQ(state.request(15), Request::kNoted);
    EXPECT_EQ(state.noted_signal(), 15);
    EXPECT_TRUE(state.begin_changes()) << "a job beginning after the request still may";
    EXPECT_EQ(state.request(2), Request::kEndAgain);
    EXPECT_EQ(state.noted_signal(), 15) << "the first request is the one noted";
    EXPECT_STREQ(state.again_message(), kStoppedAgain);
    // A dry run or a check has nothing to finish.
    state.set_changes_nothing();
    EXPECT_STREQ(state.again_message(), kStoppedAgainNothingChanged);
  }
}

// A request racing the first change: either it ends the run as nothing
// changed and no job begins, or a job began and it is only noted.
TEST(StopState, ARequestAndTheFirstChangeNeverBothWin) {
  for (int round = 0; round < 200; ++round) {
    StopState state;
    std::atomic<int> began{0};
    std::vector<std::thread> jobs;
    for (int job = 0; job < 3; ++job) {
      jobs.emplace_back([&] { began += state.begin_changes() ? 1 : 0; });
    }
    const Request request = state.request(2);
    for (std::thread& job : jobs) {
      job.join();
    }
    if (request == Request::kEndNothingChanged) {
      EXPECT_EQ(began, 0);
    } else {
      EXPECT_EQ(request, Request::kNoted);
      EXPECT_GT(began, 0);
    }
  }
}

}  // namespace
}  // namespace pairconv
