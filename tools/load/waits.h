#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/loop.h"

namespace qmv::load {

// The waits of every phone's script on the one loop: a wait ends when its condition holds, or
// false when its bound has passed first. Conditions are looked at on a short period, so they must
// be cheap.
class Waits {
 public:
  Waits(engine::Loop& loop, std::int64_t periodMs);
  ~Waits();
  Waits(const Waits&) = delete;
  Waits& operator=(const Waits&) = delete;

  struct Until {
    Waits& waits;
    const void* owner;
    std::function<bool()> done;
    std::int64_t deadline;
    bool met = false;

    bool await_ready() {
      met = done();
      return met;
    }
    void await_suspend(std::coroutine_handle<> handle) { waits.add(this, handle); }
    bool await_resume() const { return met; }
  };

  // co_await until(...) is true once done() holds, false when boundMs passed first.
  Until until(const void* owner, std::function<bool()> done, std::int64_t boundMs) {
    return Until{*this, owner, std::move(done), loop_.now() + boundMs};
  }
  // co_await pause(...) goes on after ms.
  Until pause(const void* owner, std::int64_t ms) {
    return until(
        owner, [] { return false; }, ms);
  }
  // The owner is going: its waits end without resuming anything.
  void forget(const void* owner);
  std::size_t waiting() const { return pending_.size(); }

 private:
  struct Pending {
    Until* wait;
    std::coroutine_handle<> handle;
  };

  void add(Until* wait, std::coroutine_handle<> handle);
  void look();
  void schedule();

  engine::Loop& loop_;
  const std::int64_t periodMs_;
  std::vector<Pending> pending_;
  engine::TimerId timer_ = 0;
  bool scheduled_ = false;
};

}  // namespace qmv::load
