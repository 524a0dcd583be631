#pragma once

#include <coroutine>
#include <exception>

namespace qmv::load {

// What one phone of the load does, written as a person would do it step by step: a coroutine
// that starts at once and is resumed by Waits whenever what it waits for has come. It ends when
// its steps end or when it is destroyed, whatever it was waiting for then. A script awaits
// another as one of its steps.
class Script {
 public:
  struct promise_type {
    Script get_return_object() {
      return Script(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    // At its end a script goes on with the one that awaited it, if any.
    struct Ending {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> done) noexcept {
        const std::coroutine_handle<> next = done.promise().continuation;
        return next ? next : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };

    std::suspend_never initial_suspend() noexcept { return {}; }
    Ending final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { failure = std::current_exception(); }
    std::exception_ptr failure;
    std::coroutine_handle<> continuation;
  };

  Script() = default;
  explicit Script(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  Script(Script&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Script& operator=(Script&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = other.handle_;
      other.handle_ = {};
    }
    return *this;
  }
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;
  ~Script() {
    if (handle_) handle_.destroy();
  }

  bool done() const { return !handle_ || handle_.done(); }
  // co_await of a script goes on once it has ended; a failure inside it goes on out of it.
  bool await_ready() const { return done(); }
  void await_suspend(std::coroutine_handle<> waiting) { handle_.promise().continuation = waiting; }
  void await_resume() const {
    if (const auto failed = failure()) std::rethrow_exception(failed);
  }
  std::exception_ptr failure() const { return handle_ ? handle_.promise().failure : nullptr; }

 private:
  std::coroutine_handle<promise_type> handle_;
};

}  // namespace qmv::load
