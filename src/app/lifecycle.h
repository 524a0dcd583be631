#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/events.h"
#include "engine/subscription.h"

namespace qmv::backend {
class DeviceInstallation;
}
namespace qmv::engine {
class Platform;
}

namespace qmv::app {

class SaveProgressNotice;

// The one owner of what the platform says about the app's life (background, foreground, exit),
// about pushes and about the device's push token. It hears each event first and does what
// belongs to the whole app: the device token, the installation registered once per token, the
// broadcast flag of the foreground period, the save notice's suspend and resume, clearing the
// pending notifications. Then each screen that subscribed hears it, in the order they
// subscribed, for as long as the screen keeps its subscription.
class Lifecycle {
 public:
  using SystemListener = std::function<void(engine::SystemEvent)>;
  // Remote notifications only: the device token is the life-cycle's own business.
  using NotificationListener = std::function<void(const engine::Notification&)>;
  using ErrorListener = std::function<bool(const std::string& message)>;

  Lifecycle(engine::Platform& platform, SaveProgressNotice& notice,
            backend::DeviceInstallation& installation);

  engine::Subscription onSystem(SystemListener listener);
  engine::Subscription onNotification(NotificationListener listener);
  engine::Subscription onUnhandledError(ErrorListener listener);

  // The sign-in screen's re-check of the directory address (its `resetAndCallSetURL`), which
  // another screen asks for through recheckDirectory() when the app returns to the foreground.
  // One screen offers it at a time; while none does, asking does nothing.
  engine::Subscription offerDirectoryRecheck(std::function<void()> recheck);
  void recheckDirectory() const;

  // The token the push service gave this device, once its registration has answered.
  const std::string& pushToken() const { return pushToken_; }

  // True once the broadcast check has run in the current foreground period; every suspend
  // clears it, so the next screen that comes into view checks again.
  bool calledCheckBroadcastMsgs = false;

 private:
  void onSystemEvent(engine::SystemEvent event);
  void onNotificationEvent(const engine::Notification& notification);

  engine::Platform& platform_;
  SaveProgressNotice& notice_;
  backend::DeviceInstallation& installation_;
  std::string pushToken_;
  std::string registeredToken_;
  engine::Subscription system_;
  engine::Subscription notifications_;
  // Shared with the offer's subscription, which may outlive this owner.
  std::shared_ptr<std::function<void()>> directoryRecheck_ =
      std::make_shared<std::function<void()>>();
};

}  // namespace qmv::app
