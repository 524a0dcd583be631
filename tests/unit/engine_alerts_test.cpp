/*
 * Opens alerts on a headless phone and closes them in three ways: by pressing a button through the
 * API, by cancelling from the app, and by touching the stage where a button is drawn. Each alert
 * reports through one shared callback that stores its answer in an optional, so an empty optional
 * means that no report has come. The activity indicator is tested for the same power to keep
 * touches from the content below.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/qt/headless_platform.h"
#include "engine/shapes.h"
#include "engine_test_assets.h"

namespace qmv::engine {
namespace {

class AlertsTest : public ::testing::Test {
 protected:
  // The phone is built from this directory and the alerts reference is taken from the phone, so
  // the order of these members matters.
  testing::TestAssets assets;
  HeadlessPlatform phone{assets.dir()};
  Alerts& alerts = phone.alerts();
  std::optional<AlertResult> result;
  Alerts::OnComplete record = [this](const AlertResult& r) { result = r; };
};

TEST_F(AlertsTest, PressingAButtonClosesTheAlertWithItsIndex) {
  const AlertId id = alerts.show("New Message", "Hello", {"OK", "Cancel"}, record);
  ASSERT_EQ(alerts.open().size(), 1u);
  EXPECT_EQ(alerts.open()[0].title, "New Message");
  EXPECT_EQ(alerts.open()[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));

  alerts.press(id, 1);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->dismissed);
  // Indices count from zero in the order the buttons were given, so 1 is "Cancel".
  EXPECT_EQ(result->index, 1);
  EXPECT_FALSE(alerts.isOpen(id));
  EXPECT_EQ(phone.stage().overlay().numChildren(), 0u);
}

TEST_F(AlertsTest, AnAlertClosedByTheAppReportsDismissalOnce) {
  const AlertId saving = alerts.show("Saving", "Please wait...", {}, record);
  alerts.press(saving, 0);  // it has no buttons
  EXPECT_FALSE(result);
  alerts.cancel(saving);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->dismissed);
  // Cleared so that a second report would be noticed: cancelling a closed alert must stay silent.
  result.reset();
  alerts.cancel(saving);
  EXPECT_FALSE(result);
}

TEST_F(AlertsTest, ButtonsAreTouchableOnTheStageAndTheAlertIsModal) {
  bool underneathTouched = false;
  // The rectangle is placed by its centre and covers the whole content, so a touch that got past
  // the alert would reach it.
  phone.stage().root().newRect(160, 346, 320, 693)->setTouchListener([&](const TouchEvent&) {
    underneathTouched = true;
    return true;
  });
  alerts.show("Update", "A new version is out", {"Later", "Update"}, record);
  const auto shot = assets.output("alert.png");
  ASSERT_TRUE(phone.stage().saveScreenshot(shot));

  Stage& stage = phone.stage();
  stage.touch(TouchPhase::Began, 20, 20);  // on the shade
  stage.touch(TouchPhase::Ended, 20, 20);
  EXPECT_FALSE(underneathTouched);
  EXPECT_FALSE(result);

  // The right half of the bottom row of the alert box is the second button.
  const auto& alertView = static_cast<const Group&>(stage.overlay().child(0));
  // The box is the second child of the alert's view. The touch goes 10 above its bottom edge and
  // 60 right of the stage's centre.
  const Bounds box = alertView.child(1).contentBounds();
  const double y = box.y + box.height - 10;
  const double x = stage.contentWidth() / 2 + 60;
  stage.touch(TouchPhase::Began, x, y);
  stage.touch(TouchPhase::Ended, x, y);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->index, 1);
}

TEST_F(AlertsTest, ActivityIndicatorTakesTouchesWhileOn) {
  int touches = 0;
  phone.stage().root().newRect(160, 346, 320, 693)->setTouchListener([&](const TouchEvent&) {
    ++touches;
    return true;
  });
  phone.activity().setOn(true);
  // Switching on twice needs only one switching off: this is a state, not a count.
  phone.activity().setOn(true);
  phone.stage().touch(TouchPhase::Began, 10, 10);
  EXPECT_EQ(touches, 0);
  phone.activity().setOn(false);
  EXPECT_FALSE(phone.activity().isOn());
  phone.stage().touch(TouchPhase::Began, 10, 10);
  EXPECT_EQ(touches, 1);
}

}  // namespace
}  // namespace qmv::engine
