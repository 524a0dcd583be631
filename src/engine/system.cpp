/*
 * Each request is recorded before its hook runs, so a hook that reads the state back sees the new
 * value, and an unset hook is skipped.
 */
#include "engine/system.h"

namespace qmv::engine {

void System::openUrl(const std::string& url) {
  openedUrls_.push_back(url);
  if (hooks_.openUrl) hooks_.openUrl(url);
}

void System::requestExit() {
  exitRequested_ = true;
  if (hooks_.exit) hooks_.exit();
}

void System::setBadge(int badge) {
  badge_ = badge;
  if (hooks_.badgeChanged) hooks_.badgeChanged(badge);
}

void System::clearNotifications() {
  ++notificationClears_;
  if (hooks_.clearNotifications) hooks_.clearNotifications();
}

}  // namespace qmv::engine
