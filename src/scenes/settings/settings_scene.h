#pragma once

#include <string>

#include "core/language.h"
#include "engine/lifetime.h"
#include "engine/scenes.h"

namespace qmv::app {
class App;
}
namespace qmv::engine {
class Group;
}

namespace qmv::scenes {

// The settings `settings`, opened from the list's top bar: the language of the texts in its three
// forms, the app's version, and Sign out. Drawn anew each time it comes into view and after each
// choice, so that its own texts follow the language just chosen.
class SettingsScene : public engine::Scene {
 public:
  explicit SettingsScene(app::App& app);

  void create(engine::Group& view, const std::any& params) override;
  void show(engine::ScenePhase phase, engine::Group& view, const std::any& params) override;

  // The profile's preference each language row stands for, top to bottom.
  static const char* const kLanguageChoices[3];
  void chooseLanguage(const std::string& langPreference);
  // The question before the sign-out; its second button signs out.
  void askToSignOut();

 private:
  void draw();
  double drawTopBar(engine::Group& view);
  double drawLanguageRows(engine::Group& view, double y);
  double drawVersion(engine::Group& view, double y);
  void drawSignOut(engine::Group& view, double y);
  double drawSectionTitle(engine::Group& view, double y, const std::string& title);
  void goBack();

  app::App& app_;
  engine::Group* view_ = nullptr;
  core::Language language_ = core::Language::Both;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::scenes
