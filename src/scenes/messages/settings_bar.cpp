/*
 * Draws the strip above the list with a text that leads to the settings scene. The constructor
 * creates the text empty and calls refresh() to name it; later calls only replace the name, in the
 * profile's current language.
 */
#include "scenes/messages/settings_bar.h"

#include "app/app.h"
#include "app/scene_names.h"
#include "core/language.h"
#include "engine/display_object.h"
#include "engine/platform.h"
#include "engine/shapes.h"
#include "engine/text.h"

namespace qmv::scenes {
namespace {

constexpr double kFontSize = 16;
constexpr double kSideMargin = 14;
const engine::Color kBarInk = engine::Color::rgb255(244, 244, 246);
const engine::Color kButtonInk = engine::colors::systemBlue;
const engine::Color kHairline = engine::Color::rgb255(215, 215, 220);

}  // namespace

SettingsBar::SettingsBar(app::App& app, engine::Group& view, double top) : app_(app) {
  const double width = app.platform().stage().contentWidth();
  bottom_ = top + kHeight;
  // The background starts at 0, not at `top`, so it also fills the strip above: with `top` 50 it
  // is 90 high.
  engine::Rect* bar = view.newRect(0, 0, width, bottom_);
  bar->setAnchor(0, 0);
  bar->setFillColor(kBarInk);
  // Drawn inside the bar's last unit, so the list can start right at bottom_.
  engine::Rect* edge = view.newRect(0, bottom_ - 1, width, 1);
  edge->setAnchor(0, 0);
  edge->setFillColor(kHairline);

  engine::TextOptions label;
  label.style = {kFontSize, false, engine::TextAlign::Right};
  label.color = kButtonInk;
  button_ = view.newText(label);
  button_->setAnchor(1, 0.5);
  button_->setPosition(width - kSideMargin, top + kHeight / 2);
  button_->setTapListener([&app](const engine::TapEvent&) {
    app.platform().scenes().gotoScene(app::scene::kSettings, {engine::SceneEffect::None, 0, {}});
    return true;
  });
  refresh();
}

void SettingsBar::refresh() {
  button_->setText(
      core::localized(app_.profiles().view().language, "Settings", "Ajustes", core::Joiner::Label));
}

}  // namespace qmv::scenes
