#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app.h"
#include "backend/sign_in_functions.h"
#include "core/local_date.h"
#include "core/profile_store.h"
#include "core/settings.h"
#include "engine/qt/headless_platform.h"
#include "engine/qt/qt_application.h"
#include "menu_screen_driver.h"
#include "register_scenes.h"
#include "scenes/menu/menu_scene.h"
#include "support/fake_backend.h"
#include "support/fake_http.h"
#include "support/fake_keychain.h"
#include "support/temp_dir.h"

namespace qmv::scenes::testing {

using nlohmann::json;

// One parent-list entry, its elements in the directory's order.
inline std::string parentEntry(const std::string& username, long long pid, long long parentId,
                               const std::string& password) {
  // The values go in unescaped, so an ampersand or a less-than sign would break the XML. Name and
  // patient are fixed.
  return "<parent><username>" + username + "</username><pid>" + std::to_string(pid) +
         "</pid><parentid>" + std::to_string(parentId) + "</parentid><password>" + password +
         "</password><name>Family</name><patient>Child</patient></parent>";
}

inline std::string parentList(const std::vector<std::string>& entries) {
  std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><parents>";
  for (const auto& entry : entries) list += entry;
  return list + "</parents>";
}

inline std::string therapistRecord(const std::string& inner) {
  return "<therapist>" + inner + "</therapist>";
}

// A phone on virtual time, its requests held by a FakeHttp: the backend's answered by a
// FakeBackend, the directory functions' by the test.
struct TestPhone {
  TestPhone() { qmv::engine::ensureQtApplication(); }
  // Members are built in this order and destroyed in reverse: app comes last because it takes the
  // platform, the http, the keychain and the folder's path, and backend needs http and the
  // platform's loop.
  qmv::testing::TempDir tmp;
  qmv::testing::FakeKeychain keychain;
  qmv::testing::FakeHttp http;
  engine::HeadlessPlatform platform{std::string(QMV_SOURCE_DIR) + "/assets", "iphone"};
  qmv::testing::FakeBackend backend{http, &platform.manualLoop()};
  app::App app{platform, http, keychain,
               engine::Device{"ios", "device-1", "QMV Text", tmp.path(), tmp.path()},
               core::Settings::builtIn()};
};

// The login screen on a test phone, driven as a user drives it.
class MenuSignIn : public ::testing::Test {
 protected:
  static constexpr const char* kParentList = backend::kDirectoryParentListFunction;
  static constexpr const char* kTherapist = backend::kDirectoryTherapistFunction;

  // A table test takes a new phone for each case. The broadcast check has its own tests: unless
  // a test asks otherwise, this foreground period has had its check.
  void startWith(const json& fields, bool broadcastChecked = true) {
    phone_ = std::make_unique<TestPhone>();
    json profile = core::ProfileStore::defaults();
    if (fields.is_object()) profile.update(fields);
    app().profiles().saveGameData(profile);
    scenes::registerScenes(app());
    app().lifecycle().calledCheckBroadcastMsgs = broadcastChecked;
    app().start();
  }

  app::App& app() const { return phone_->app; }
  engine::HeadlessPlatform& platform() const { return phone_->platform; }
  qmv::testing::FakeHttp& http() const { return phone_->http; }
  qmv::testing::FakeBackend& backend() const { return phone_->backend; }
  json profile() const { return app().profiles().loadGameData(); }
  // Dates follow the virtual clock that advance moves, not the day of the test run.
  json today() const { return core::dateRecord(platform().manualLoop().now()); }
  std::string todayText() const { return core::localDateText(platform().manualLoop().now()); }
  std::string yesterdayText() const {
    return core::localDateTextDaysBefore(platform().manualLoop().now(), 1);
  }
  void advance(std::int64_t ms) const { platform().manualLoop().advance(ms); }
  std::string scene() const { return platform().scenes().currentScene(); }
  MenuScene& menu() const {
    return *dynamic_cast<MenuScene*>(platform().scenes().loadedScene("menu"));
  }

  MenuScreenDriver screen() const { return MenuScreenDriver(platform().stage()); }
  engine::TextInput& field(const std::string& placeholder) const {
    return screen().field(placeholder);
  }
  engine::ImageButton& button(const std::string& file) const { return screen().button(file); }
  engine::Text& loginLabel() const { return screen().loginLabel(); }
  std::string errorLine() const { return screen().errorLine(); }
  bool errorImageShown() const { return screen().errorImageShown(); }
  void tap(const engine::DisplayObject& object) const { screen().tap(object); }
  void fill(const std::string& username, const std::string& password) const {
    screen().fill(username, password);
  }
  void logIn(const std::string& username, const std::string& password) const {
    screen().logIn(username, password);
    openSession();
  }
  // The backend answers the sign-in that opens the session, and the requests that waited for it
  // go out.
  void openSession() const {
    backend().serve(qmv::testing::Match::function(backend::kSignInFunction));
  }

  // How many backend requests of any kind went to the class.
  std::size_t sentOn(const std::string& cls) const {
    return backend().sent(qmv::testing::Match::on(cls)).size();
  }
  // The calls of the backend's function, in the order sent.
  std::vector<qmv::testing::BackendRequest> sentTo(const std::string& function) const {
    return backend().sent(qmv::testing::Match::function(function));
  }
  // Answers the latest call of the directory function as the backend does when the directory
  // holds the text (the parent list, or the record of the user name asked for), and runs what
  // that starts.
  void answer(const std::string& function, const std::string& directoryText) const {
    const auto found = sentTo(function);
    ASSERT_FALSE(found.empty()) << "nothing was sent to " << function;
    qmv::testing::FakeBackend::Directory directory = backend().directory;
    if (function == kParentList) {
      directory.parentList = directoryText;
    } else {
      directory.therapists[found.back().body.value("username", "")] = directoryText;
    }
    backend().respond(found.back().id, qmv::testing::FakeBackend::directoryReply(
                                           directory, function, found.back().body));
    openSession();
  }
  void failNetwork(const std::string& function) const {
    const auto found = sentTo(function);
    ASSERT_FALSE(found.empty()) << "nothing was sent to " << function;
    backend().respond(found.back().id, qmv::testing::FakeBackend::Reply::networkFailure());
    openSession();
  }

  std::unique_ptr<TestPhone> phone_;
};

}  // namespace qmv::scenes::testing
