// Three people sign in through the real login screen against the local backend, the practice
// directory and the push gateway, each on a fresh phone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/app.h"
#include "app/phone.h"
#include "engine/device_profile.h"
#include "engine/qt/offscreen_platform.h"
#include "support/live_backend.h"
#include "unit/menu_screen_driver.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::LiveBackend;

class SignInE2E : public ::testing::Test {
 protected:
  SignInE2E() {
    phone = std::make_unique<app::Phone>(platform, live.tmp.path() / "phone", live.settings);
    phone->start();
    // The gateway's token first, and the installation it creates, so every run takes one road:
    // the sign-in then updates that installation with the user's channels.
    EXPECT_TRUE(live.waitUntil([&] {
      return !app().pushToken.empty() && !readText(profile(), "installationID").empty();
    })) << "the device got no token or no installation";
    // The screen has asked for the language, as on every phone before the first choice.
    EXPECT_TRUE(live.waitUntil([&] { return !platform.alerts().open().empty(); }));
    for (const auto& alert : platform.alerts().open()) {
      if (alert.title == "Language/Idioma") platform.alerts().press(alert.id, 0);
    }
  }

  app::App& app() const { return phone->app(); }
  json profile() const { return app().profiles().loadGameData(); }
  static std::string readText(const json& record, const char* field) {
    return record.value(field, std::string());
  }

  void signIn(const std::string& username, const std::string& password) {
    testing::MenuScreenDriver(platform.stage()).logIn(username, password);
    ASSERT_TRUE(live.waitUntil([&] {
      const json now = profile();
      return platform.scenes().currentScene() == "Messages" && !readText(now, "logID").empty();
    })) << "no hand-off or install log after signing in as "
        << username;
  }

  // The calendar refresh that the sign-in started has filled the parent's calendar days.
  bool calendarFilled() {
    return live.waitUntil([&] { return !profile().value("ptCalDays", json::array()).empty(); });
  }

  json backendRecord(const std::string& cls, const std::string& id) {
    const auto found = live.await([&](auto cb) {
      cls == "Installation" ? live.client().getInstallation(id, cb)
                            : live.client().getObject(cls, id, cb);
    });
    EXPECT_TRUE(found.ok()) << cls << " " << id << ": " << found.error.value_or("");
    return found.response.value_or(json::object());
  }

  // The installation holds the user's channels and the gateway's token for this device.
  void expectInstallation(const json& channels) {
    const json installation = backendRecord("Installation", readText(profile(), "installationID"));
    EXPECT_EQ(installation.value("deviceToken", ""), app().pushToken);
    EXPECT_EQ(installation.value("channels", json::array()), channels);
  }

  LiveBackend live;
  engine::OffscreenPlatform platform{std::string(QMV_SOURCE_DIR) + "/assets",
                                     *engine::findDeviceProfile("iphone")};
  std::unique_ptr<app::Phone> phone;
};

TEST_F(SignInE2E, ParentWithOneChild) {
  signIn("ana.pena", "demo1234");
  const json signedIn = profile();
  EXPECT_EQ(signedIn["username"], "ana.pena");
  EXPECT_EQ(signedIn["parentID"], 501);
  EXPECT_EQ(signedIn["pids"], json({1001}));
  EXPECT_EQ(signedIn["password"], "demo1234");
  EXPECT_FALSE(signedIn["visitor"]);
  // Created at registration before anyone signed in, updated at sign-in: the update puts the
  // platform's form first.
  expectInstallation({"parent501ios", "parent501"});
  const json log = backendRecord("InstallLog", readText(signedIn, "logID"));
  EXPECT_EQ(log.value("parentID", 0), 501);
  EXPECT_EQ(log.value("deviceToken", ""), app().pushToken);
  ASSERT_TRUE(calendarFilled());
  EXPECT_FALSE(profile()["preemptives"].empty());
  EXPECT_FALSE(profile()["holidays"].empty());
}

TEST_F(SignInE2E, TherapistWithASpanishName) {
  signIn("lucia", "demo1234");
  const json signedIn = profile();
  EXPECT_EQ(signedIn["username"], "lucia");
  EXPECT_EQ(signedIn["therapistID"], 12);
  EXPECT_EQ(signedIn["name"], "Lucía");
  EXPECT_EQ(signedIn["parentID"], 0);
  EXPECT_EQ(signedIn["pids"], json::array());
  expectInstallation({"therapist12ios", "therapist12"});
  EXPECT_EQ(backendRecord("InstallLog", readText(signedIn, "logID")).value("therapistID", 0), 12);
}

TEST_F(SignInE2E, VisitorWithTodaysCode) {
  signIn("visit1", "vtr");
  const json signedIn = profile();
  EXPECT_TRUE(signedIn["visitor"]);
  EXPECT_EQ(signedIn["username"], "ana.pena");
  EXPECT_EQ(signedIn["parentID"], 501);
  EXPECT_EQ(signedIn["pids"], json({1001}));
  EXPECT_EQ(signedIn["password"], "") << "a visitor never learns or sets the parent's password";
  // A visitor's device is reachable by no channel.
  expectInstallation(json::array());
  EXPECT_EQ(backendRecord("VisitorInstallLog", readText(signedIn, "logID")).value("parentID", 0),
            501);
  EXPECT_TRUE(calendarFilled());
}

}  // namespace
}  // namespace qmv::scenes
