#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/scene_params.h"
#include "engine/lifetime.h"

namespace qmv::app {

class App;

// The practice's broadcasts put in front of a parent, once per foreground period, by the first
// of the login screen, the conversation list and a conversation that comes into view: the
// practice's unread messages of the last week and its unanswered signature requests, handed to
// the broadcast view with their pictures downloaded.
class BroadcastCheck {
 public:
  static constexpr int kImageRetries = 5;
  static constexpr int kWindowDays = 7;

  explicit BroadcastCheck(App& app) : app_(app) {}

  // A screen has come into view; `prevView` is its name, where the broadcast view returns to.
  void whenShown(const std::string& prevView);
  // The check itself: the first query when `queriedOnce` is false, then the second, then the
  // pictures and the hand-off.
  void checkBroadcastMessages(bool queriedOnce, std::vector<Broadcast> allBroadcastMsgs,
                              const std::string& prevView);
  // A check is on its way: the broadcast view may still come up over what is shown.
  bool running() const { return running_; }

 private:
  void downloadImages(std::vector<Broadcast> messages, const std::string& prevView);
  void handOff(std::vector<Broadcast> messages, const std::string& prevView);

  App& app_;
  // Renewed by each check: answers of a check from an earlier foreground period are not heard.
  engine::Lifetime lifetime_;
  // Each check downloads into a folder of its own, since pictures are cached by file name.
  std::size_t checks_ = 0;
  bool running_ = false;
};

}  // namespace qmv::app
