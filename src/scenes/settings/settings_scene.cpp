#include "scenes/settings/settings_scene.h"

#include <algorithm>

#include "app/app.h"
#include "app/scene_names.h"
#include "app/update_check.h"
#include "engine/accessibility.h"
#include "engine/display_object.h"
#include "engine/graphics.h"
#include "engine/platform.h"
#include "engine/shapes.h"
#include "engine/text.h"
#include "scenes/settings/settings_texts.h"

namespace qmv::scenes {
namespace {

constexpr double kSideMargin = 16;
constexpr double kRowHeight = 48;
constexpr double kSectionGap = 28;
constexpr double kSectionTitleHeight = 28;
constexpr double kTitleFontSize = 18;
constexpr double kSmallestTitleFontSize = 12;
constexpr double kRowFontSize = 17;
constexpr double kSectionFontSize = 13;
const engine::Color kBackground = engine::Color::rgb255(240, 240, 244);
const engine::Color kTopBar = engine::Color::rgb255(228, 228, 232);
const engine::Color kBackInk = engine::Color::rgb255(10, 73, 255);
const engine::Color kSectionInk = engine::Color::rgb255(100, 100, 108);
const engine::Color kRowLine = engine::Color::rgb255(218, 218, 224);
const engine::Color kCheckInk = engine::Color::rgb255(10, 73, 255);
const engine::Color kSignOutInk = engine::Color::rgb255(200, 40, 40);

// A full-width white row that takes a tap; its texts are what a reader hears of it.
engine::Group& newRow(engine::Group& view, double y, double width, std::function<void()> onTap) {
  engine::Group& row = *view.newGroup();
  engine::Rect* ground = row.newRect(0, y, width, kRowHeight);
  ground->setAnchor(0, 0);
  ground->setFillColor(engine::colors::white);
  engine::Rect* line = row.newRect(kSideMargin, y + kRowHeight - 1, width - kSideMargin, 1);
  line->setAnchor(0, 0);
  line->setFillColor(kRowLine);
  row.setTapListener([onTap = std::move(onTap)](const engine::TapEvent&) {
    onTap();
    return true;
  });
  return row;
}

engine::Text& newRowText(engine::Group& row, double x, double y, const std::string& text,
                         const engine::Color& color, engine::TextAlign align) {
  engine::TextOptions options;
  options.text = text;
  options.style = {kRowFontSize, false, align};
  options.color = color;
  engine::Text& shown = *row.newText(options);
  shown.setAnchor(align == engine::TextAlign::Right ? 1 : 0, 0.5);
  shown.setPosition(x, y + kRowHeight / 2);
  return shown;
}

}  // namespace

const char* const SettingsScene::kLanguageChoices[3] = {"english", "spanish", app::kBothLanguages};

SettingsScene::SettingsScene(app::App& app) : app_(app) {}

void SettingsScene::create(engine::Group& view, const std::any& /*params*/) { view_ = &view; }

void SettingsScene::show(engine::ScenePhase phase, engine::Group& /*view*/,
                         const std::any& /*params*/) {
  if (phase == engine::ScenePhase::Will) {
    draw();
    return;
  }
  // Nothing here waits for the backend: what the list was loading goes on without taking the
  // fingers off this screen.
  app_.platform().activity().setOn(false);
}

void SettingsScene::draw() {
  engine::Group& view = *view_;
  view.removeAll();
  language_ = app_.profiles().view().language;
  const auto& stage = app_.platform().stage();
  engine::Rect* background = view.newRect(0, 0, stage.contentWidth(), stage.contentHeight());
  background->setAnchor(0, 0);
  background->setFillColor(kBackground);
  double y = drawTopBar(view);
  y = drawLanguageRows(view, y);
  // The text size's rows come here, between the language and the version.
  y = drawVersion(view, y);
  drawSignOut(view, y);
}

double SettingsScene::drawTopBar(engine::Group& view) {
  const auto& stage = app_.platform().stage();
  const double statusBar = stage.profile().safeTop;
  const double barHeight = std::max(stage.contentHeight() / 16, engine::kFingerSize);
  engine::Rect* bar = view.newRect(0, 0, stage.contentWidth(), statusBar + barHeight);
  bar->setAnchor(0, 0);
  bar->setFillColor(kTopBar);

  engine::TextOptions back;
  back.text = backLabel(language_);
  back.style.fontSize = barHeight * 0.4;
  back.color = kBackInk;
  engine::Text* backButton = view.newText(back);
  backButton->setAnchor(0, 0.5);
  backButton->setPosition(12, statusBar + barHeight / 2);
  backButton->setTapListener([this](const engine::TapEvent&) {
    goBack();
    return true;
  });

  // Centred between the back button and as much room on the other side, smaller where the title
  // in both languages needs it.
  auto& graphics = stage.graphics();
  const double side = 12 + graphics.measureText(backButton->text(), back.style, 0).width + 8;
  engine::TextOptions title;
  title.text = settingsTitle(language_);
  title.style = {kTitleFontSize, true, engine::TextAlign::Center};
  while (title.style.fontSize > kSmallestTitleFontSize &&
         graphics.measureText(title.text, title.style, 0).width > stage.contentWidth() - 2 * side) {
    title.style.fontSize -= 1;
  }
  engine::Text* shown = view.newText(title);
  shown->setPosition(stage.contentWidth() / 2, statusBar + barHeight / 2);
  return statusBar + barHeight;
}

double SettingsScene::drawSectionTitle(engine::Group& view, double y, const std::string& title) {
  engine::TextOptions options;
  options.text = title;
  options.style = {kSectionFontSize, true, engine::TextAlign::Left};
  options.color = kSectionInk;
  engine::Text* shown = view.newText(options);
  shown->setAnchor(0, 1);
  shown->setPosition(kSideMargin, y + kSectionGap + kSectionTitleHeight - 6);
  return y + kSectionGap + kSectionTitleHeight;
}

double SettingsScene::drawLanguageRows(engine::Group& view, double y) {
  const double width = app_.platform().stage().contentWidth();
  y = drawSectionTitle(view, y, languageSectionTitle(language_));
  const std::string chosen = app_.profiles().view().langPreference;
  for (const char* choice : kLanguageChoices) {
    const std::string label = languageRowLabel(choice);
    engine::Group& row = newRow(view, y, width, [this, choice] { chooseLanguage(choice); });
    newRowText(row, kSideMargin, y, label, engine::colors::black, engine::TextAlign::Left);
    const bool checked = !chosen.empty() && core::languageOf(choice) == language_;
    if (checked) {
      newRowText(row, width - kSideMargin, y, "✓", kCheckInk, engine::TextAlign::Right);
    }
    auto& spoken = row.accessible();
    spoken.role = engine::AccessibleRole::CheckBox;
    spoken.name = label;
    spoken.checked = checked;
    y += kRowHeight;
  }
  return y;
}

double SettingsScene::drawVersion(engine::Group& view, double y) {
  const double width = app_.platform().stage().contentWidth();
  y = drawSectionTitle(view, y, aboutSectionTitle(language_));
  engine::Rect* ground = view.newRect(0, y, width, kRowHeight);
  ground->setAnchor(0, 0);
  ground->setFillColor(engine::colors::white);
  engine::TextOptions options;
  options.text = versionLine(language_);
  options.style = {kRowFontSize, false, engine::TextAlign::Left};
  engine::Text* shown = view.newText(options);
  shown->setAnchor(0, 0.5);
  shown->setPosition(kSideMargin, y + kRowHeight / 2);
  return y + kRowHeight;
}

void SettingsScene::drawSignOut(engine::Group& view, double y) {
  const double width = app_.platform().stage().contentWidth();
  y += kSectionGap;
  engine::Group& row = newRow(view, y, width, [this] { askToSignOut(); });
  newRowText(row, width / 2, y, signOutLabel(language_), kSignOutInk, engine::TextAlign::Center)
      .setAnchor(0.5, 0.5);
  row.accessible().role = engine::AccessibleRole::Button;
  row.accessible().name = signOutLabel(language_);
}

void SettingsScene::chooseLanguage(const std::string& langPreference) {
  app_.updateCheck().chooseLanguage(langPreference);
  draw();
}

void SettingsScene::askToSignOut() {
  if (app_.signOut().underWay()) return;
  // As the app's other questions: NO first, then yes.
  app_.platform().alerts().show(signOutLabel(language_), signOutQuestion(language_),
                                {"NO", yesLabel(language_)},
                                lifetime_.bind([this](const engine::AlertResult& result) {
                                  if (!result.dismissed && result.index == 1) {
                                    app_.signOut().signOut();
                                  }
                                }));
}

void SettingsScene::goBack() {
  app_.platform().scenes().gotoScene(app::scene::kMessages, {engine::SceneEffect::None, 0, {}});
}

}  // namespace qmv::scenes
