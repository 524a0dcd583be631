/*
 * Time moves only in advance(), which steps the clock from one due timer to the next, while two
 * maps kept in step let timers be found by due time or by id.
 */
#include "engine/manual_loop.h"

#include <algorithm>

namespace qmv::engine {

ManualLoop::ManualLoop(std::int64_t startMs) : wallOffset_(startMs - kMonotonicStart) {}

TimerId ManualLoop::after(std::int64_t ms, std::function<void()> fn) {
  const TimerId id = nextId_++;
  const Key key{monotonic_ + std::max<std::int64_t>(ms, 0), id};
  timers_.emplace(key, std::move(fn));
  keys_.emplace(id, key);
  return id;
}

void ManualLoop::cancel(TimerId id) {
  auto it = keys_.find(id);
  if (it == keys_.end()) return;
  timers_.erase(it->second);
  keys_.erase(it);
}

void ManualLoop::advance(std::int64_t ms) {
  const std::int64_t target = monotonic_ + std::max<std::int64_t>(ms, 0);
  while (!timers_.empty() && timers_.begin()->first.first <= target) {
    // Taken out of both maps before it runs, so the callback may schedule or cancel freely.
    auto node = timers_.extract(timers_.begin());
    keys_.erase(node.key().second);
    monotonic_ = std::max(monotonic_, node.key().first);
    guard(node.mapped());
  }
  monotonic_ = target;
}

}  // namespace qmv::engine
