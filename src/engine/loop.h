#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qmv::engine {

using TimerId = std::uint64_t;

// The one event loop that every timer, frame, answer and event of the app arrives on.
// Time is milliseconds since the Unix epoch so that wall-clock dates and timers share one clock.
class Loop {
 public:
  using ErrorHook = std::function<void(const std::string& message)>;

  virtual ~Loop() = default;

  virtual std::int64_t now() const = 0;
  // Runs fn once, no sooner than ms from now; callbacks due at the same time run in the order
  // scheduled.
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
