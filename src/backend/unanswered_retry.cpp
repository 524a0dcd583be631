/*
 * Sorts each answer into taken, refused or unanswered and keeps at most one timer pending, with
 * pauses of 2, 4, 8, 16 and then 30 seconds until a taken write resets them.
 */
#include "backend/unanswered_retry.h"

#include <algorithm>

namespace qmv::backend {

bool UnansweredRetry::retryIfUnanswered(const ParseResponse& answer, std::function<void()> again) {
  const bool unanswered = !answer.ok() && (answer.networkError || answer.httpStatusCode >= 500);
  if (!unanswered) {
    if (answer.ok()) pauseMs_ = kFirstPauseMs;
    return false;
  }
  if (timer_) return true;
  timer_ = loop_.after(pauseMs_, lifetime_.bind([this, again = std::move(again)] {
    // Cleared before the call, so that a new failure can schedule the next attempt.
    timer_.reset();
    again();
  }));
  pauseMs_ = std::min(pauseMs_ * 2, kMaxPauseMs);
  return true;
}

}  // namespace qmv::backend
