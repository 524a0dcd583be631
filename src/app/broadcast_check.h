#pragma once

#include <string>

namespace qmv::app {

class Lifecycle;

// The practice's broadcasts put in front of a parent, once per foreground period, by the first
// of the login screen, the conversation list and a conversation that comes into view.
class BroadcastCheck {
 public:
  explicit BroadcastCheck(Lifecycle& lifecycle) : lifecycle_(lifecycle) {}

  // A screen has come into view; `prevView` is its name, where the broadcast view returns to.
  void whenShown(const std::string& prevView);

 private:
  Lifecycle& lifecycle_;
};

}  // namespace qmv::app
