#include "scenes/register_scenes.h"

#include "app/app.h"
#include "engine/platform.h"
#include "engine/scenes.h"
#include "scenes/menu/menu_scene.h"

namespace qmv::scenes {

void registerScenes(app::App& app) {
  auto& scenes = app.platform().scenes();
  scenes.registerScene("menu", [&app] { return std::make_unique<MenuScene>(app); });
}

}  // namespace qmv::scenes
