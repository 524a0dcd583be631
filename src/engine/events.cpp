/*
 * Keeps three lists of listeners and calls them when the app emits an event. Adding a listener
 * gives it an id and returns a Subscription whose function erases that id from its list. System
 * and notification listeners run inside the loop's guard, and errors that reach the loop's hook
 * come back through handleError to the error listeners. The lists are held by a shared pointer, so
 * subscriptions refer to them without keeping them alive.
 */
#include "engine/events.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/loop.h"

namespace qmv::engine {
namespace {

// A copy of the listeners that are subscribed when the event starts: a listener may subscribe
// another one, or end a subscription, while it is called. A newcomer hears the next event; one
// that left before its turn hears nothing more.
template <typename Entry>
std::vector<std::weak_ptr<typename decltype(Entry::listener)::element_type>> snapshot(
    const std::vector<Entry>& entries) {
  std::vector<std::weak_ptr<typename decltype(Entry::listener)::element_type>> copy;
  copy.reserve(entries.size());
  for (const auto& entry : entries) copy.push_back(entry.listener);
  return copy;
}

}  // namespace

Events::Events(Loop& loop) : loop_(loop) {
  loop_.setErrorHook([this](const std::string& message) { handleError(message); });
}

// The hook captures this object, so the loop must let go of it before the object ends.
Events::~Events() { loop_.setErrorHook(nullptr); }

template <typename Listener>
Subscription Events::add(std::vector<Entry<Listener>> Listeners::*list, Listener listener) {
  const std::uint64_t id = listeners_->nextId++;
  (listeners_.get()->*list).push_back({id, std::make_shared<Listener>(std::move(listener))});
  return Subscription([weak = std::weak_ptr<Listeners>(listeners_), list, id] {
    const auto listeners = weak.lock();
    if (!listeners) return;
    auto& entries = listeners.get()->*list;
    // Erases by id, since positions shift as other entries leave; an id that is already gone
    // changes nothing.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [id](const auto& entry) { return entry.id == id; }),
                  entries.end());
  });
}

Subscription Events::onSystem(SystemListener listener) {
  return add(&Listeners::system, std::move(listener));
}

Subscription Events::onNotification(NotificationListener listener) {
  return add(&Listeners::notification, std::move(listener));
}

Subscription Events::onUnhandledError(ErrorListener listener) {
  return add(&Listeners::error, std::move(listener));
}

void Events::emitSystem(SystemEvent event) {
  for (const auto& weak : snapshot(listeners_->system)) {
    // The lock fails for a listener that left earlier in this round. While it holds, it keeps the
    // function alive even if the listener ends its own subscription.
    if (const auto listener = weak.lock()) loop_.guard([&] { (*listener)(event); });
  }
}

void Events::emitNotification(const Notification& notification) {
  for (const auto& weak : snapshot(listeners_->notification)) {
    if (const auto listener = weak.lock()) loop_.guard([&] { (*listener)(notification); });
  }
}

void Events::handleError(const std::string& message) {
  for (const auto& weak : snapshot(listeners_->error)) {
    // The first listener that returns true stops the search; the log line is written only when
    // none does.
    if (const auto listener = weak.lock(); listener && (*listener)(message)) return;
  }
  log::error("unhandled error in event callback: " + message);
}

}  // namespace qmv::engine
