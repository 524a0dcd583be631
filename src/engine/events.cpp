#include "engine/events.h"

#include "engine/log.h"
#include "engine/loop.h"

namespace qmv::engine {

Events::Events(Loop& loop) : loop_(loop) {
  loop_.setErrorHook([this](const std::string& message) { handleError(message); });
}

Events::~Events() { loop_.setErrorHook(nullptr); }

void Events::onSystem(SystemListener listener) { systemListeners_.push_back(std::move(listener)); }

void Events::onNotification(NotificationListener listener) {
  notificationListeners_.push_back(std::move(listener));
}

void Events::onUnhandledError(ErrorListener listener) {
  errorListeners_.push_back(std::move(listener));
}

// Indexes, not iterators: a listener may subscribe another one while it is called; the newcomer
// hears the next event, not this one.
void Events::emitSystem(SystemEvent event) {
  const std::size_t count = systemListeners_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto listener = systemListeners_[i];
    loop_.guard([&] { listener(event); });
  }
}

void Events::emitNotification(const Notification& notification) {
  const std::size_t count = notificationListeners_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto listener = notificationListeners_[i];
    loop_.guard([&] { listener(notification); });
  }
}

void Events::handleError(const std::string& message) {
  for (std::size_t i = 0; i < errorListeners_.size(); ++i) {
    const auto listener = errorListeners_[i];
    if (listener(message)) return;
  }
  log::error("unhandled error in event callback: " + message);
}

}  // namespace qmv::engine
