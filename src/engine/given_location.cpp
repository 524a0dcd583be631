#include "engine/given_location.h"

namespace qmv::engine {

GivenLocation::GivenLocation(Loop& loop, std::optional<LocationReport> report)
    : loop_(loop), report_(std::move(report)) {}

GivenLocation::~GivenLocation() { stop(); }

void GivenLocation::start(Listener listener) {
  stop();
  listener_ = std::move(listener);
  if (!report_) return;
  pending_ = loop_.after(0, [this] {
    pending_.reset();
    // A copy, since the listener may stop this source and so drop its own stored function.
    const Listener listener = listener_;
    if (listener) listener(*report_);
  });
}

void GivenLocation::stop() {
  if (pending_) loop_.cancel(*pending_);
  pending_.reset();
  listener_ = nullptr;
}

}  // namespace qmv::engine
