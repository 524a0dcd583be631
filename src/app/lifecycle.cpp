/*
 * Turns the platform's system and notification events into the app-wide steps, and passes later
 * subscribers on to the same event source. The constructor subscribes its own two handlers, so a
 * Lifecycle built before the screens hears each event ahead of them. The directory re-check is
 * separate from the events: one shared slot that a screen fills and another calls.
 */
#include "app/lifecycle.h"

#include "app/save_progress_notice.h"
#include "backend/installation.h"
#include "engine/platform.h"
#include "engine/system.h"

namespace qmv::app {

Lifecycle::Lifecycle(engine::Platform& platform, SaveProgressNotice& notice,
                     backend::DeviceInstallation& installation)
    : platform_(platform),
      notice_(notice),
      installation_(installation),
      system_(
          platform.events().onSystem([this](engine::SystemEvent event) { onSystemEvent(event); })),
      notifications_(
          platform.events().onNotification([this](const engine::Notification& notification) {
            onNotificationEvent(notification);
          })) {}

engine::Subscription Lifecycle::onSystem(SystemListener listener) {
  return platform_.events().onSystem(std::move(listener));
}

engine::Subscription Lifecycle::onNotification(NotificationListener listener) {
  return platform_.events().onNotification(
      [listener = std::move(listener)](const engine::Notification& notification) {
        // Registrations stop here, so a listener such as the outbox's resend does not run for a
        // token.
        if (notification.kind == engine::Notification::Kind::Remote) listener(notification);
      });
}

engine::Subscription Lifecycle::onUnhandledError(ErrorListener listener) {
  return platform_.events().onUnhandledError(std::move(listener));
}

engine::Subscription Lifecycle::offerDirectoryRecheck(std::function<void()> recheck) {
  *directoryRecheck_ = std::move(recheck);
  // Ending the subscription empties the slot whatever it then holds, so one offer must end before
  // the next is made.
  return engine::Subscription([held = std::weak_ptr<std::function<void()>>(directoryRecheck_)] {
    if (const auto recheck = held.lock()) *recheck = nullptr;
  });
}

void Lifecycle::recheckDirectory() const {
  if (*directoryRecheck_) (*directoryRecheck_)();
}

void Lifecycle::onSystemEvent(engine::SystemEvent event) {
  switch (event) {
    case engine::SystemEvent::Suspend:
      calledCheckBroadcastMsgs = false;
      notice_.appSuspended();
      return;
    case engine::SystemEvent::Resume:
      notice_.appResumed();
      return;
    // An exit is treated as a suspend for the notice, but leaves the broadcast flag alone.
    case engine::SystemEvent::Exit:
      notice_.appSuspended();
      return;
  }
}

void Lifecycle::onNotificationEvent(const engine::Notification& notification) {
  if (notification.kind == engine::Notification::Kind::Registration) {
    pushToken_ = notification.token;
    // One registration per token: every screen asking for it would race several creations of
    // the same installation before the first answer names it.
    if (notification.token == registeredToken_) return;
    // Noted when the request goes out, not when it is answered: tokens A, A, B make two creations.
    registeredToken_ = notification.token;
    installation_.createInstallation(notification.token);
    return;
  }
  platform_.system().clearNotifications();
}

}  // namespace qmv::app
