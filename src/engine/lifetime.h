#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace qmv::engine {

// The one rule for callbacks that may arrive after their owner is gone (an answer, a timer, an
// alert's button): the owner keeps a Lifetime as a member and hands out callbacks bound to it.
// Once the owner is destroyed a bound callback does nothing, and one that returns a value returns
// the value's default.
class Lifetime {
 public:
  Lifetime() = default;
  ~Lifetime() = default;
  // A copy or move of the owner is another owner: it gets a lifetime of its own.
  Lifetime(const Lifetime&) : Lifetime() {}
  Lifetime& operator=(const Lifetime&) { return *this; }

  // Silences every callback bound so far, as the owner's end would; later ones are live. For an
  // owner that starts its work anew and must not hear the answers of the earlier round.
  void renew() { token_ = std::make_shared<const bool>(true); }

  template <typename Fn>
  auto bind(Fn fn) const {
    return [alive = std::weak_ptr<const bool>(token_), fn = std::move(fn)](auto&&... args) mutable {
      using Result = decltype(fn(std::forward<decltype(args)>(args)...));
      if (alive.expired()) {
        if constexpr (std::is_void_v<Result>) {
          return;
        } else {
          return Result{};
        }
      }
      return fn(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<const bool> token_ = std::make_shared<const bool>(true);
};

}  // namespace qmv::engine
