#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/language.h"
#include "engine/color.h"
#include "engine/lifetime.h"
#include "engine/scenes.h"
#include "engine/table_view.h"

namespace qmv::app {
class App;
}
namespace qmv::engine {
class Group;
}

namespace qmv::scenes {

// The settings `settings`, opened from the list's top bar: the language of the texts in its three
// forms, the text size in its steps, the app's version, and Sign out. Its rows scroll under a
// fixed top bar, since at the larger sizes they need more than the screen. Drawn anew each time
// it comes into view and after each language choice, so that its own texts follow the language
// just chosen; a size choice builds every screen anew at the new size.
class SettingsScene : public engine::Scene {
 public:
  // Where the chosen size row's top stood on the screen, kept by the screens' registration across
  // the rebuild a size choice brings, so that the new screen shows that row where the finger left
  // it.
  struct KeptPlace {
    std::optional<double> sizeRowOnScreen;
  };

  SettingsScene(app::App& app, KeptPlace& place);
  ~SettingsScene() override;

  void create(engine::Group& view, const std::any& params) override;
  void show(engine::ScenePhase phase, engine::Group& view, const std::any& params) override;

  // The profile's preference each language row stands for, top to bottom.
  static const char* const kLanguageChoices[3];
  void chooseLanguage(const std::string& langPreference);
  void chooseTextSize(int percent);
  // The question before the sign-out; its second button signs out.
  void askToSignOut();
  engine::TableView* table() const { return table_.get(); }

 private:
  enum class RowKind { SectionTitle, Choice, Line, Gap, Button };
  struct Row {
    RowKind kind = RowKind::Line;
    std::string label;
    double fontSize = 0;
    bool checked = false;
    int textSize = 0;  // the step a size row stands for
    engine::Color ink = engine::colors::black;
    std::function<void()> onTap;
  };

  void draw();
  // Its foot: where the rows begin.
  double drawTopBar(engine::Group& bar);
  std::vector<Row> rows();
  double heightOf(const Row& row) const;
  double textWidth(const Row& row) const;
  void renderRow(const engine::RowRenderEvent& event);
  std::optional<std::size_t> chosenSizeRow() const;
  double rowTop(std::size_t index) const;
  // The table scrolled so that the chosen size row stands where it stood before the rebuild,
  // as far as the content allows and always whole in view.
  void restorePlace(double onScreen);
  void goBack();

  app::App& app_;
  KeptPlace& place_;
  engine::Group* view_ = nullptr;
  engine::Group* topBar_ = nullptr;
  std::unique_ptr<engine::TableView> table_;
  std::vector<Row> rows_;
  core::Language language_ = core::Language::Both;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::scenes
