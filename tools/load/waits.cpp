#include "waits.h"

#include <algorithm>

namespace qmv::load {

Waits::Waits(engine::Loop& loop, std::int64_t periodMs) : loop_(loop), periodMs_(periodMs) {}

Waits::~Waits() {
  if (scheduled_) loop_.cancel(timer_);
}

void Waits::add(Until* wait, std::coroutine_handle<> handle) {
  pending_.push_back({wait, handle});
  schedule();
}

void Waits::forget(const void* owner) {
  std::erase_if(pending_, [owner](const Pending& p) { return p.wait->owner == owner; });
}

void Waits::schedule() {
  if (scheduled_ || pending_.empty()) return;
  scheduled_ = true;
  timer_ = loop_.after(periodMs_, [this] {
    scheduled_ = false;
    look();
    schedule();
  });
}

// The ended waits leave the list before any script goes on: a script that goes on waits again at
// once, and may make another phone's condition hold.
void Waits::look() {
  const std::int64_t now = loop_.now();
  std::vector<Pending> ended;
  std::erase_if(pending_, [&](const Pending& p) {
    p.wait->met = p.wait->done();
    if (!p.wait->met && now < p.wait->deadline) return false;
    ended.push_back(p);
    return true;
  });
  for (const Pending& p : ended) p.handle.resume();
}

}  // namespace qmv::load
