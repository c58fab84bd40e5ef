#include "stop_state.h"

#include "stop_requests.h"

namespace pairconv {

StopState::Request StopState::request(int signal) noexcept {
  int state = state_.load();
  for (;;) {
    if (state == kNoChangeYet) {
      if (state_.compare_exchange_weak(state, kEnding)) {
        return Request::kEndNothingChanged;
      }
    } else if (state == kChanging) {
      if (state_.compare_exchange_weak(state, signal)) {
        return Request::kNoted;
      }
    } else {
      // Asked twice: the user means it.
      return state == kEnding ? Request::kEndAlreadyEnding : Request::kEndAgain;
    }
  }
}

bool StopState::begin_changes() noexcept {
  int state = kNoChangeYet;
  return state_.compare_exchange_strong(state, kChanging) || state != kEnding;
}

int StopState::noted_signal() const noexcept {
  const int state = state_.load();
  return state > 0 ? state : 0;
}

const char* StopState::again_message() const noexcept {
  return changes_nothing_.load() ? kStoppedAgainNothingChanged : kStoppedAgain;
}

StopState& process_stop_state() noexcept {
  // Constant-initialized: ready before any handler can run.
  static constinit StopState state;
  return state;
}

}  // namespace pairconv
