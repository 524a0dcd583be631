#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "backend/sign_in_functions.h"
#include "core/identity.h"
#include "engine/qt/headless_platform.h"
#include "engine/qt/qt_application.h"
#include "support/backend_request.h"
#include "support/fake_backend.h"
#include "support/fake_http.h"
#include "support/fake_keychain.h"
#include "support/temp_dir.h"

namespace qmv::testing {

// One phone with the whole App on virtual time. The backend is a FakeBackend; the test answers
// its requests (the directory's through the backend's functions) one by one in the order it
// chooses.
class MessagesTestPhone {
 public:
  // Which requests a test means: a Match on the decoded backend request, or parts that the
  // method, the decoded URL and the body all hold, for image downloads.
  class Wanted {
   public:
    Wanted(std::initializer_list<std::string> parts) : parts_(parts) {}
    Wanted(Match match) : match_(std::move(match)) {}

    bool operator()(const FakeHttp::Sent& sent) const {
      if (match_) {
        const auto request = decodeBackendRequest(sent);
        return request && (*match_)(*request);
      }
      const auto text =
          sent.request.method + " " + percentDecode(sent.request.url) + " " + sent.request.body;
      return std::all_of(parts_.begin(), parts_.end(), [&](const std::string& part) {
        return text.find(part) != std::string::npos;
      });
    }
    std::string describe() const {
      return match_ ? match_->describe() : parts_.empty() ? "" : parts_.front();
    }

   private:
    std::vector<std::string> parts_;
    std::optional<Match> match_;
  };

  explicit MessagesTestPhone(const std::string& device = "iphone")
      : platform(makePlatform(device)), backend(http, &platform->manualLoop()) {
    engine::Device phone{platform->profile().platform, "device-1", core::kAppName,
                         dir.path() / "documents", dir.path() / "tmp"};
    std::filesystem::create_directories(phone.documentsDir);
    std::filesystem::create_directories(phone.temporaryDir);
    app = std::make_unique<app::App>(*platform, http, keychain, phone, settings());
    app->currentUpdate = core::kCurrentUpdate;
    // The broadcast check has its own tests; here the foreground period has had its check, so
    // the screens' own requests are the only ones.
    app->lifecycle().calledCheckBroadcastMsgs = true;
    // The apps promotion is due at once on a new profile and would cover the list; its own
    // tests clear this.
    setProfile({{"lastAdShownDate", platform->manualLoop().now() / 1000}});
  }

  static core::Settings settings() {
    core::Settings s;
    s.backend.url = "https://backend.test/1/";
    s.stores.iosApp = "https://store.test/ios/qmv";
    s.stores.androidApp = "https://store.test/android/qmv";
    s.stores.iosDeveloper = "https://store.test/ios/maker";
    s.stores.androidDeveloper = "https://store.test/android/maker";
    s.stores.iosPromoted = "https://store.test/ios/drovik";
    s.stores.androidPromoted = "https://store.test/android/drovik";
    s.staffName = "Maria Quintero";
    return s;
  }

  std::vector<engine::RequestId> pendingWith(const Wanted& wanted) const {
    std::vector<engine::RequestId> ids;
    for (const auto& sent : http.requests()) {
      if (http.isOpen(sent.id) && wanted(sent)) ids.push_back(sent.id);
    }
    return ids;
  }
  bool hasPending(const Wanted& wanted) const { return !pendingWith(wanted).empty(); }
  engine::RequestId pending(const Wanted& wanted) {
    const auto ids = pendingWith(wanted);
    EXPECT_FALSE(ids.empty()) << "no open request with " << wanted.describe();
    return ids.empty() ? 0 : ids.front();
  }

  void respond(engine::RequestId id, int status, const std::string& body) {
    if (id != 0) backend.respond(id, {status, body});
  }
  void answer(const Wanted& wanted, const nlohmann::json& body) {
    respond(pending(wanted), 200, body.dump());
  }
  void answerResults(const Wanted& wanted, const nlohmann::json& results) {
    answer(wanted, {{"results", results}});
  }
  void answerText(const Wanted& wanted, const std::string& text) {
    respond(pending(wanted), 200, text);
  }
  void fail(const Wanted& wanted) {
    const auto id = pending(wanted);
    if (id != 0) backend.respond(id, FakeBackend::Reply::networkFailure());
  }
  // The backend's therapist-list function, which reads the directory.
  static Match therapistList() { return Match::function(backend::kDirectoryTherapistListFunction); }
  // Answers it as the backend does while the directory's therapist list is the text.
  void answerTherapistList(const std::string& directoryText) {
    FakeBackend::Directory directory;
    directory.therapistList = directoryText;
    const auto id = pending(therapistList());
    if (id != 0) {
      backend.respond(
          id, FakeBackend::directoryReply(directory, backend::kDirectoryTherapistListFunction, {}));
    }
  }
  // Lets the backend store every open write (creations, updates, pushes) and those they lead to.
  void acceptWrites() { backend.serve(Match::writes()); }
  std::size_t countSent(const Wanted& wanted) const {
    return std::count_if(http.requests().begin(), http.requests().end(), wanted);
  }

  void run() { platform->manualLoop().runDue(); }
  void advance(std::int64_t ms) { platform->manualLoop().advance(ms); }

  nlohmann::json profile() { return app->profiles().loadGameData(); }
  void setProfile(const nlohmann::json& fields) {
    auto p = profile();
    p.update(fields);
    app->profiles().saveGameData(p);
  }

  std::vector<engine::OpenAlert> alerts() const { return platform->alerts().open(); }
  const engine::OpenAlert* alertTitled(const std::string& title) const {
    static thread_local std::vector<engine::OpenAlert> open;
    open = platform->alerts().open();
    for (const auto& alert : open) {
      if (alert.title == title) return &alert;
    }
    return nullptr;
  }

  TempDir dir;
  FakeKeychain keychain;
  FakeHttp http;
  std::unique_ptr<engine::HeadlessPlatform> platform;
  FakeBackend backend;
  std::unique_ptr<app::App> app;

 private:
  static std::unique_ptr<engine::HeadlessPlatform> makePlatform(const std::string& device) {
    qmv::engine::ensureQtApplication();
    return std::make_unique<engine::HeadlessPlatform>(std::string(QMV_SOURCE_DIR) + "/assets",
                                                      device);
  }
};

}  // namespace qmv::testing
