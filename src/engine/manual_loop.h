#pragma once

#include <map>
#include <utility>

#include "engine/loop.h"

namespace qmv::engine {

// A loop on a virtual clock for tests: nothing runs until the test advances time, and then the
// due timers run in the order of their due time (ties in the order they were scheduled). Its
// monotonic clock starts far from its wall clock, so that code that mixes the two shows it.
class ManualLoop : public Loop {
 public:
  explicit ManualLoop(std::int64_t startMs = 1'700'000'000'000);

  std::int64_t now() const override { return monotonic_ + wallOffset_; }
  std::int64_t monotonicNow() const override { return monotonic_; }
  TimerId after(std::int64_t ms, std::function<void()> fn) override;
  void cancel(TimerId id) override;

  // Moves both clocks forward by ms, running every timer that falls due on the way (also timers
  // that those timers schedule inside the window).
  void advance(std::int64_t ms);
  // Runs what is due now (timers of zero delay) without moving the clock.
  void runDue() { advance(0); }
  // The phone's clock set back (ms below 0) or forward: only the wall clock jumps, no timer
  // falls due.
  void setWallClockBy(std::int64_t ms) { wallOffset_ += ms; }
  std::size_t pending() const { return timers_.size(); }

 private:
  using Key = std::pair<std::int64_t, TimerId>;  // monotonic due time, then scheduling order
  static constexpr std::int64_t kMonotonicStart = 5'000'000;
  std::int64_t monotonic_ = kMonotonicStart;
  std::int64_t wallOffset_;
  TimerId nextId_ = 1;
  std::map<Key, std::function<void()>> timers_;
  std::map<TimerId, Key> keys_;
};

}  // namespace qmv::engine
