/*
 * Registers a factory for each screen of the app under its scene name. No scene is built here; a
 * factory makes a new one whenever the scene manager calls it. The factories hold the App by
 * reference, so it must outlive their use.
 */
#include "register_scenes.h"

#include <memory>

#include "app/app.h"
#include "app/scene_names.h"
#include "engine/platform.h"
#include "engine/scenes.h"
#include "scenes/bubble_messages/bubble_messages_scene.h"
#include "scenes/menu/menu_scene.h"
#include "scenes/messages/messages_scene.h"
#include "scenes/settings/settings_scene.h"
#include "scenes/shorthand_messages/shorthand_messages_scene.h"
#include "scenes/signature/signature_scene.h"

namespace qmv::scenes {

void registerScenes(app::App& app) {
  auto& scenes = app.platform().scenes();
  scenes.registerScene(app::scene::kMenu, [&app] { return std::make_unique<MenuScene>(app); });
  scenes.registerScene(app::scene::kMessages,
                       [&app] { return std::make_unique<MessagesScene>(app); });
  scenes.registerScene(app::scene::kBubbleMessages,
                       [&app] { return std::make_unique<BubbleMessagesScene>(app); });
  scenes.registerScene(app::scene::kShorthandMessages,
                       [&app] { return std::make_unique<ShorthandMessagesScene>(app); });
  scenes.registerScene(app::scene::kSignature,
                       [&app] { return std::make_unique<SignatureScene>(app); });
  // Outlives each settings screen, so that a size chosen there survives the rebuild it brings.
  auto settingsPlace = std::make_shared<SettingsScene::KeptPlace>();
  // The factory's copy of the shared pointer keeps the place alive after this function returns.
  // Every settings scene it builds gets a reference to that same object, so what one leaves there
  // the next one finds.
  scenes.registerScene(app::scene::kSettings, [&app, settingsPlace] {
    return std::make_unique<SettingsScene>(app, *settingsPlace);
  });
}

}  // namespace qmv::scenes
