#pragma once

#include <nlohmann/json.hpp>

#include "engine/scenes.h"

namespace qmv::app {
class App;
}

namespace qmv::scenes {

// The login screen, the first screen of every run.
class MenuScene : public engine::Scene {
 public:
  explicit MenuScene(app::App& app);

  void create(engine::Group& view, const nlohmann::json& params) override;

 private:
  app::App& app_;
  nlohmann::json profile_;
};

}  // namespace qmv::scenes
