#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qmv::engine {

// What the app asks of the phone's system. Every request is recorded, so tests and the simulator
// can see it; the shell that hosts the app adds what the request does on the real system.
class System {
 public:
  struct Hooks {
    std::function<void(const std::string& url)> openUrl;
    std::function<void()> exit;
    std::function<void(int badge)> badgeChanged;
    std::function<void()> clearNotifications;
  };

  void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  void openUrl(const std::string& url);
  void requestExit();
  int badge() const { return badge_; }
  void setBadge(int badge);
  void clearNotifications();

  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  bool exitRequested() const { return exitRequested_; }
  int notificationClears() const { return notificationClears_; }

 private:
  Hooks hooks_;
  std::vector<std::string> openedUrls_;
  bool exitRequested_ = false;
  int badge_ = 0;
  int notificationClears_ = 0;
};

}  // namespace qmv::engine
