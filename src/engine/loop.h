#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qmv::engine {

using TimerId = std::uint64_t;

// The one event loop that every timer, frame, answer and event of the app arrives on.
// It keeps two clocks apart: the wall clock, which the phone's owner or the network may set
// back or forward at any moment, and a monotonic clock, which only runs forward.
class Loop {
 public:
  using ErrorHook = std::function<void(const std::string& message)>;

  virtual ~Loop() = default;

  // The wall clock, in milliseconds since the Unix epoch: for the dates and times that records and
  // texts carry, never for measuring a while.
  virtual std::int64_t now() const = 0;
  // Milliseconds from an arbitrary origin on a clock that setting the phone's clock does not move:
  // timers, animations and every "how long since" count on it.
  virtual std::int64_t monotonicNow() const = 0;
  // Runs fn once, no sooner than ms from now on the monotonic clock; callbacks due at the same time
  // run in the order scheduled.
  virtual TimerId after(std::int64_t ms, std::function<void()> fn) = 0;
  virtual void cancel(TimerId id) = 0;

  // Every callback the loop runs goes through guard(), so an exception never unwinds into the loop.
  // Without a hook the default applies: the message is written to the diagnostic log and the
  // process carries on.
  void setErrorHook(ErrorHook hook) { errorHook_ = std::move(hook); }
  void guard(const std::function<void()>& fn) const;

 private:
  ErrorHook errorHook_;
};

}  // namespace qmv::engine
