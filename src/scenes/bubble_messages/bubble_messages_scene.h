#pragma once

#include "engine/scenes.h"

namespace qmv::app {
class App;
}

namespace qmv::scenes {

// The conversation screen; its rows and composer come next.
class BubbleMessagesScene : public engine::Scene {
 public:
  explicit BubbleMessagesScene(app::App& app) : app_(app) {}

 private:
  app::App& app_;
};

}  // namespace qmv::scenes
