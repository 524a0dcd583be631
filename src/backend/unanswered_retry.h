#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "backend/parse_response.h"
#include "engine/lifetime.h"
#include "engine/loop.h"

namespace qmv::backend {

// One kind of write that the backend could not take (no answer, or a server failure), made again
// after a pause that doubles up to kMaxPauseMs, until one is taken. A write the backend refused
// is not made again: it would be refused again.
class UnansweredRetry {
 public:
  static constexpr std::int64_t kFirstPauseMs = 2'000;
  static constexpr std::int64_t kMaxPauseMs = 30'000;

  explicit UnansweredRetry(engine::Loop& loop) : loop_(loop) {}

  // Whether the answer asks for the write again; `again` is then scheduled, once however many
  // answers ask for it meanwhile.
  bool retryIfUnanswered(const ParseResponse& answer, std::function<void()> again);

 private:
  engine::Loop& loop_;
  std::optional<engine::TimerId> timer_;
  std::int64_t pauseMs_ = kFirstPauseMs;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::backend
