#pragma once

#include <memory>
#include <string>

#include "app/app.h"
#include "app/phone.h"
#include "engine/device_profile.h"
#include "engine/qt/offscreen_platform.h"
#include "support/live_backend.h"
#include "unit/menu_screen_driver.h"

namespace qmv::testing {

// One phone of an end-to-end test: a real App with its own folder, on real time, against the
// local backend, the directory and the push gateway.
class E2EPhone {
 public:
  E2EPhone(LiveBackend& live, const std::string& name, const std::string& device = "iphone")
      : live_(live),
        platform_(std::string(QMV_SOURCE_DIR) + "/assets", *engine::findDeviceProfile(device)),
        phone_(std::make_unique<app::Phone>(platform_, live.tmp.path() / name, live.settings)) {}

  // Starts the app and waits for the gateway's token and the installation it creates, then
  // answers the first-run language question with the given button.
  bool start(int languageButton = 0) {
    phone_->start();
    if (!live_.waitUntil([&] {
          return !app().pushToken.empty() && !profile().value("installationID", "").empty();
        })) {
      return false;
    }
    if (!live_.waitUntil([&] { return !platform_.alerts().open().empty(); })) return false;
    for (const auto& alert : platform_.alerts().open()) {
      if (alert.title == "Language/Idioma") platform_.alerts().press(alert.id, languageButton);
    }
    return true;
  }

  // Signs in through the login screen and waits for the conversation list to be in view: a
  // push that arrives while the screens still slide is not shown by the list.
  bool signIn(const std::string& username, const std::string& password) {
    scenes::testing::MenuScreenDriver(platform_.stage()).logIn(username, password);
    return live_.waitUntil([&] {
      return platform_.scenes().currentScene() == "Messages" && !platform_.scenes().changing() &&
             !profile().value("logID", "").empty();
    });
  }

  app::App& app() const { return phone_->app(); }
  engine::OffscreenPlatform& platform() { return platform_; }
  nlohmann::json profile() const { return app().profiles().loadGameData(); }

 private:
  LiveBackend& live_;
  engine::OffscreenPlatform platform_;
  std::unique_ptr<app::Phone> phone_;
};

}  // namespace qmv::testing
