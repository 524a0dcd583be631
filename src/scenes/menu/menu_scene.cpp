#include "scenes/menu/menu_scene.h"

#include "app/app.h"
#include "app/identity.h"
#include "engine/display_object.h"
#include "engine/image.h"
#include "engine/platform.h"
#include "engine/stage.h"
#include "engine/system.h"

namespace qmv::scenes {

MenuScene::MenuScene(app::App& app) : app_(app) {
  // Loading the login screen's module: the profile (created with defaults when missing), the
  // running version and the broadcast flag, before anything else asks for them.
  profile_ = app_.profiles().loadGameData();
  app_.currentUpdate = app::kCurrentUpdate;
  app_.calledCheckBroadcastMsgs = false;
}

void MenuScene::create(engine::Group& view, const nlohmann::json& /*params*/) {
  app_.platform().system().clearNotifications();
  const auto& stage = app_.platform().stage();
  engine::ImageOptions background;
  background.file = "background.jpg";
  background.width = stage.contentWidth();
  background.height = stage.contentHeight();
  auto* image = view.newImage(background);
  image->setPosition(stage.contentWidth() / 2, stage.contentHeight() / 2);
  image->setAlpha(0.8);
}

}  // namespace qmv::scenes
