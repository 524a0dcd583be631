#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/subscription.h"

namespace qmv::engine {

class Loop;

enum class SystemEvent { Suspend, Resume, Exit };

// What the push service tells the app, read once from its answer.
struct Notification {
  enum class Kind { Registration, Remote };
  Kind kind = Kind::Remote;
  std::string token{};         // Registration: the device token
  std::string alert{};         // Remote: the text the notification shows
  std::optional<int> badge{};  // Remote: the number on the app's icon, when the push sets one
};

// The app's event sources. Subscribers hear each event in the order they subscribed, for as long
// as they keep their subscription; one that throws is reported to the error listeners and the
// rest still hear it.
class Events {
 public:
  using SystemListener = std::function<void(SystemEvent)>;
  using NotificationListener = std::function<void(const Notification&)>;
  // Returns true when it has dealt with the error, which ends the default handling.
  using ErrorListener = std::function<bool(const std::string& message)>;

  // Takes over the loop's error hook, so errors escaping any callback reach the error listeners.
  explicit Events(Loop& loop);
  ~Events();
  Events(const Events&) = delete;
  Events& operator=(const Events&) = delete;

  Subscription onSystem(SystemListener listener);
  Subscription onNotification(NotificationListener listener);
  Subscription onUnhandledError(ErrorListener listener);

  void emitSystem(SystemEvent event);
  void emitNotification(const Notification& notification);

 private:
  void handleError(const std::string& message);

  template <typename Listener>
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<Listener> listener;
  };
  struct Listeners {
    std::uint64_t nextId = 1;
    std::vector<Entry<SystemListener>> system;
    std::vector<Entry<NotificationListener>> notification;
    std::vector<Entry<ErrorListener>> error;
  };
  template <typename Listener>
  Subscription add(std::vector<Entry<Listener>> Listeners::*list, Listener listener);

  Loop& loop_;
  // Shared with the subscriptions, so a handle that outlives the sources cancels nothing.
  std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};

}  // namespace qmv::engine
