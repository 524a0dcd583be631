/*
 * Tests sliding panels and the notice about failed signature uploads on a headless platform whose
 * clock moves only when a test advances it. The fixture joins the notice to the platform's loop
 * and alerts, a profile store in a temporary directory and a REST client over fake HTTP. Results
 * are therefore read from panel positions, open alerts and recorded push requests.
 */
#include <gtest/gtest.h>

#include "app/panel.h"
#include "app/save_progress_notice.h"
#include "backend/rest_client.h"
#include "core/profile_store.h"
#include "engine/display_object.h"
#include "engine/qt/headless_platform.h"
#include "engine/qt/qt_application.h"
#include "support/backend_request.h"
#include "support/fake_http.h"
#include "support/fake_keychain.h"
#include "support/temp_dir.h"

namespace qmv::app {
namespace {

using engine::Easing;
using nlohmann::json;

core::BackendSettings testBackend() {
  core::BackendSettings backend;
  backend.url = "https://b.test/1/";
  return backend;
}

PanelOptions panelAt(const char* location, std::int64_t speed) {
  PanelOptions options;
  options.location = location;
  options.speed = speed;
  return options;
}

class ScreenPiecesTest : public ::testing::Test {
 protected:
  ScreenPiecesTest() {
    qmv::engine::ensureQtApplication();
    phone = std::make_unique<engine::HeadlessPlatform>(std::string(QMV_SOURCE_DIR) + "/assets");
    rest = std::make_unique<backend::RestClient>(testBackend(), http, phone->loop(), dir.path());
    profiles = std::make_unique<core::ProfileStore>(dir.path(), keychain);
    json profile = profiles->loadGameData();
    // This id returns in the push channel: 1234 becomes "parent1234" in the suspend test.
    profile["parentID"] = 1234;
    profiles->saveGameData(profile);
    notice = std::make_unique<SaveProgressNotice>(phone->loop(), phone->alerts(), *profiles, *rest);
  }

  void advance(std::int64_t ms) { phone->manualLoop().advance(ms); }
  int errorAlerts() const {
    int n = 0;
    for (const auto& alert : phone->alerts().open()) n += alert.title == "ERROR";
    return n;
  }
  // Looks for the two-language title, so it works only while the profile has no single language
  // set. The Spanish test reads the title itself for that reason.
  bool savingShown() const {
    for (const auto& alert : phone->alerts().open()) {
      if (alert.title == "Saving/Guardando") return true;
    }
    return false;
  }
  // Counts since the start of the test. A request that does not decode as a backend request is
  // skipped, and the && keeps it from being dereferenced.
  std::size_t pushes() const {
    std::size_t n = 0;
    for (const auto& sent : http.requests()) {
      const auto decoded = qmv::testing::decodeBackendRequest(sent.request);
      n += decoded && decoded->resource == "push";
    }
    return n;
  }
  Panel makePanel(PanelOptions options) {
    return Panel(phone->stage().root(), phone->transitions(), phone->stage().contentWidth(),
                 phone->stage().contentHeight(), std::move(options));
  }

  // Members are destroyed in reverse order: the notice goes before the store, client and platform
  // it was built from, and the directory goes last.
  qmv::testing::TempDir dir;
  qmv::testing::FakeKeychain keychain;
  qmv::testing::FakeHttp http;
  std::unique_ptr<engine::HeadlessPlatform> phone;
  std::unique_ptr<backend::RestClient> rest;
  std::unique_ptr<core::ProfileStore> profiles;
  std::unique_ptr<SaveProgressNotice> notice;
};

TEST_F(ScreenPiecesTest, PanelsWaitOutsideTheirEdgeAndSlideAgainstIt) {
  const double W = phone->stage().contentWidth();
  const double H = phone->stage().contentHeight();
  // Without a given size a panel takes a quarter of the screen across its edge and the full length
  // along it. On a screen 480 high, the top panel is 120 high and waits at y = -120.
  const struct {
    const char* location;
    engine::Point out, in;
    double width, height;
  } cases[] = {
      {"top", {0, -H / 4}, {0, 0}, W, H / 4},
      {"bottom", {0, H}, {0, H - H / 4}, W, H / 4},
      {"left", {-W / 4, 0}, {0, 0}, W / 4, H},
      {"right", {W, 0}, {W - W / 4, 0}, W / 4, H},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    Panel panel = makePanel(panelAt(c.location, 500));
    auto& group = panel.group();
    EXPECT_EQ(panel.width(), c.width);
    EXPECT_EQ(panel.height(), c.height);
    EXPECT_EQ(engine::Point(group.x(), group.y()), c.out);
    panel.show();
    // Half of the 500 ms slide, so the panel must still be on its way; the next 300 ms bring the
    // total to 550 and past the end.
    advance(250);
    EXPECT_NE(engine::Point(group.x(), group.y()), c.in) << "arrived before its time";
    advance(300);
    EXPECT_EQ(engine::Point(group.x(), group.y()), c.in);
    panel.show();  // already shown: a slide to where it is
    advance(600);
    EXPECT_EQ(engine::Point(group.x(), group.y()), c.in);
    panel.hide();
    advance(600);
    EXPECT_EQ(engine::Point(group.x(), group.y()), c.out);
  }
}

TEST_F(ScreenPiecesTest, PanelOfSpeedZeroMovesAtOnceAndClipsItsSize) {
  PanelOptions options = panelAt("bottom", 0);
  // Replaces the default quarter, so the shown position is the screen height less 200 and the clip
  // must have the same height.
  options.height = 200;
  // With speed zero there is no travel, so the easings must not change where the panel lands; no
  // clock advance is needed either.
  options.inEasing = Easing::OutBack;
  options.outEasing = Easing::OutCubic;
  Panel panel = makePanel(options);
  panel.show();
  EXPECT_EQ(panel.group().y(), phone->stage().contentHeight() - 200);
  ASSERT_TRUE(panel.group().clip().has_value());
  EXPECT_EQ(panel.group().clip()->height, 200);
  panel.hide();
  EXPECT_EQ(panel.group().y(), phone->stage().contentHeight());
}

TEST_F(ScreenPiecesTest, UploadThatGivesUpWithinTenSecondsShowsOneError) {
  notice->updateFailure();
  notice->showSavingAlert();
  EXPECT_TRUE(savingShown());
  advance(2000);
  notice->updateFailure();  // before the retry
  advance(2000);
  // Comes 4000 ms after the saving alert opened and replaces it. The 10 seconds advanced below run
  // to 14 000 ms and so pass the alert's own deadline.
  notice->showSigError("not a valid file");
  EXPECT_FALSE(savingShown());
  EXPECT_EQ(errorAlerts(), 1);
  advance(10'000);  // the saving alert's timer finds nothing to do
  EXPECT_EQ(errorAlerts(), 1);
  EXPECT_EQ(pushes(), 0u);
}

TEST_F(ScreenPiecesTest, RetryTakingTwelveSecondsShowsTheErrorAtTenAndNothingAfter) {
  notice->updateFailure();
  const auto handle = notice->showSavingAlert();
  advance(1000);
  notice->updateFailure();
  // 1000 + 8999 is 9999 ms, the last moment before the deadline; the single millisecond below
  // reaches 10 000 and swaps the saving alert for the error.
  advance(8999);
  EXPECT_EQ(errorAlerts(), 0);
  advance(1);
  EXPECT_FALSE(savingShown());
  EXPECT_EQ(errorAlerts(), 1);
  advance(2000);
  // A success at 12 000 ms is too late to take the error back: that one alert stays open and no
  // second one follows.
  notice->clearFailure(handle);  // the retry succeeded
  advance(20'000);
  EXPECT_EQ(errorAlerts(), 1);
  EXPECT_EQ(phone->alerts().open().size(), 1u);
}

TEST_F(ScreenPiecesTest, SuspendDuringARetrySendsOnePushAndNoAlert) {
  notice->updateFailure();
  notice->showSavingAlert();
  notice->updateFailure();
  notice->appSuspended();
  // Runs past the ten-second deadline, where a timer that ignored the suspension would raise an
  // alert or send a second push.
  advance(15'000);
  EXPECT_EQ(errorAlerts(), 0);
  EXPECT_FALSE(savingShown());
  ASSERT_EQ(pushes(), 1u);
  const json body = json::parse(http.last().body);
  EXPECT_EQ(body["where"]["channels"], "parent1234");
  EXPECT_FALSE(body["data"].contains("badge"));
  EXPECT_EQ(body["data"]["alert"],
            "ERROR\nPlease send the signature again\nPor favor manda la firma otra vez");
}

TEST_F(ScreenPiecesTest, TimerAfterSuccessDoesNothingAndASecondShowReusesTheAlert) {
  const auto first = notice->showSavingAlert();
  // The second call returns the same handle and opens nothing, so clearing that one handle below
  // leaves no alert behind.
  EXPECT_EQ(notice->showSavingAlert(), first);
  EXPECT_EQ(phone->alerts().open().size(), 1u);
  advance(500);
  notice->clearFailure(first);
  EXPECT_TRUE(phone->alerts().open().empty());
  advance(10'000);
  EXPECT_TRUE(phone->alerts().open().empty());
  EXPECT_EQ(pushes(), 0u);
}

TEST_F(ScreenPiecesTest, NoticeTextsFollowTheLanguage) {
  json profile = profiles->loadGameData();
  profile["langPreference"] = "spanish";
  // Saved before the first alert so that the notice finds the language; with none saved the title
  // is "Saving/Guardando".
  profiles->saveGameData(profile);
  notice->showSavingAlert();
  ASSERT_EQ(phone->alerts().open().size(), 1u);
  EXPECT_EQ(phone->alerts().open()[0].title, "Guardando");
  EXPECT_EQ(phone->alerts().open()[0].message, "Por favor espera...");
  // Without buttons the user cannot dismiss the saving alert; the notice has to close it.
  EXPECT_TRUE(phone->alerts().open()[0].buttons.empty());
  notice->showSigError("uri");
  // Still one alert: the error took the place of the saving alert instead of opening on top of it.
  ASSERT_EQ(phone->alerts().open().size(), 1u);
  EXPECT_EQ(phone->alerts().open()[0].message, "Por favor firma otra vez");
  EXPECT_EQ(phone->alerts().open()[0].buttons, std::vector<std::string>{"OK"});
}

}  // namespace
}  // namespace qmv::app
