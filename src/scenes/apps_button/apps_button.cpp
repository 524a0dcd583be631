/*
 * Makes the button that leads to the maker's other apps and tells where its top edge stands. Both
 * functions work from the same share of the width and the same margin, so a change to the placing
 * in one must be made in the other.
 */
#include "scenes/apps_button/apps_button.h"

#include "app/app.h"
#include "core/language.h"
#include "engine/image.h"
#include "engine/platform.h"
#include "engine/stage.h"

namespace qmv::scenes {
namespace {

constexpr double kAppsButtonShare = 1.0 / 5;
constexpr double kEdgeMargin = 10;

}  // namespace

// With content 400 wide and 800 high and a safe bottom of 20, the button is 80 wide and its top is
// at 800 - 20 - 10 - 80 = 690.
double appsButtonTop(const engine::Stage& stage) {
  return stage.contentHeight() - stage.profile().safeBottom - kEdgeMargin -
         stage.contentWidth() * kAppsButtonShare;
}

engine::ImageButton& newAppsButton(app::App& app, engine::Group& view) {
  auto& platform = app.platform();
  const double width = platform.stage().contentWidth();
  const double height = platform.stage().contentHeight();
  const double size = width * kAppsButtonShare;
  engine::ImageButtonOptions apps;
  apps.defaultFile = "apps_btn.png";
  apps.width = size;
  apps.height = size;
  // The app outlives every screen, so the button needs no lifetime of its own.
  apps.onRelease = [&app] {
    const auto& stores = app.settings().stores;
    // Any platform name other than "android" opens the iOS address.
    const bool android = app.platform().profile().platform == "android";
    app.platform().system().openUrl(android ? stores.androidDeveloper : stores.iosDeveloper);
  };
  engine::ImageButton* button = view.newImageButton(apps);
  button->accessible().name = core::localized(app.profiles().view().language, "More apps",
                                              "Más aplicaciones", core::Joiner::Label);
  // The position is the button's centre, hence the half sizes: in the example of 400 by 800 it is
  // 350, 730.
  button->setPosition(width - size / 2 - kEdgeMargin,
                      height - platform.profile().safeBottom - size / 2 - kEdgeMargin);
  return *button;
}

}  // namespace qmv::scenes
