#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qmv::engine {

class Loop;

enum class SystemEvent { Suspend, Resume, Exit };

struct Notification {
  enum class Kind { Registration, Remote };
  Kind kind = Kind::Remote;
  std::string token;                                  // Registration: the device token
  std::string alert;                                  // Remote: the text the notification shows
  nlohmann::json payload = nlohmann::json::object();  // Remote: everything it carried
};

// The app's event sources. Subscribers stay for the whole run and hear each event in the order
// they subscribed; one that throws is reported to the error listeners and the rest still hear it.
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

  void onSystem(SystemListener listener);
  void onNotification(NotificationListener listener);
  void onUnhandledError(ErrorListener listener);

  void emitSystem(SystemEvent event);
  void emitNotification(const Notification& notification);

 private:
  void handleError(const std::string& message);

  Loop& loop_;
  std::vector<SystemListener> systemListeners_;
  std::vector<NotificationListener> notificationListeners_;
  std::vector<ErrorListener> errorListeners_;
};

}  // namespace qmv::engine
