#pragma once

#include "engine/scenes.h"

namespace qmv::app {
class App;
}

namespace qmv::scenes {

// The visit signature screen; its canvas and upload come next.
class SignatureScene : public engine::Scene {
 public:
  explicit SignatureScene(app::App& app) : app_(app) {}

 private:
  app::App& app_;
};

}  // namespace qmv::scenes
