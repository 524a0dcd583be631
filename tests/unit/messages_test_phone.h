#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/app.h"
#include "core/identity.h"
#include "engine/qt/headless_platform.h"
#include "engine/qt/qt_application.h"
#include "support/fake_http.h"
#include "support/fake_keychain.h"
#include "support/temp_dir.h"

namespace qmv::testing {

// One phone with the whole App on virtual time. The backend and the directory are a FakeHttp that
// the test answers request by request, found by parts of their decoded URL.
class MessagesTestPhone {
 public:
  explicit MessagesTestPhone(const std::string& device = "iphone") {
    qmv::engine::ensureQtApplication();
    platform =
        std::make_unique<engine::HeadlessPlatform>(std::string(QMV_SOURCE_DIR) + "/assets", device);
    engine::Device phone{platform->profile().platform, "device-1", core::kAppName,
                         dir.path() / "documents", dir.path() / "tmp"};
    std::filesystem::create_directories(phone.documentsDir);
    std::filesystem::create_directories(phone.temporaryDir);
    app = std::make_unique<app::App>(*platform, http, keychain, phone, settings());
    app->currentUpdate = core::kCurrentUpdate;
  }

  static core::Settings settings() {
    core::Settings s;
    s.backend.url = "https://backend.test/1/";
    s.directory.url = "https://directory.test/";
    s.directory.apiKey = "directory-key";
    s.stores.iosApp = "https://store.test/ios/qmv";
    s.stores.androidApp = "https://store.test/android/qmv";
    s.staffName = "Maria Quintero";
    return s;
  }

  static std::string decode(const std::string& url) {
    std::string text;
    for (std::size_t i = 0; i < url.size(); ++i) {
      if (url[i] == '%' && i + 2 < url.size()) {
        text.push_back(static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16)));
        i += 2;
      } else {
        text.push_back(url[i]);
      }
    }
    return text;
  }

  // The unanswered requests whose method and decoded URL (and body) hold every part.
  std::vector<engine::RequestId> pendingWith(std::initializer_list<std::string> parts) const {
    std::vector<engine::RequestId> ids;
    for (const auto& sent : http.requests()) {
      if (answered.count(sent.id)) continue;
      const auto text =
          sent.request.method + " " + decode(sent.request.url) + " " + sent.request.body;
      bool all = true;
      for (const auto& part : parts) all = all && text.find(part) != std::string::npos;
      if (all) ids.push_back(sent.id);
    }
    return ids;
  }
  bool hasPending(std::initializer_list<std::string> parts) const {
    return !pendingWith(parts).empty();
  }
  engine::RequestId pending(std::initializer_list<std::string> parts) {
    const auto ids = pendingWith(parts);
    EXPECT_FALSE(ids.empty()) << "no open request with " << *parts.begin();
    return ids.empty() ? 0 : ids.front();
  }

  void respond(engine::RequestId id, int status, const std::string& body) {
    if (id == 0) return;
    answered.insert(id);
    http.respond(id, status, body);
    run();
  }
  void answer(std::initializer_list<std::string> parts, const nlohmann::json& body) {
    respond(pending(parts), 200, body.dump());
  }
  void answerResults(std::initializer_list<std::string> parts, const nlohmann::json& results) {
    answer(parts, {{"results", results}});
  }
  void answerText(std::initializer_list<std::string> parts, const std::string& text) {
    respond(pending(parts), 200, text);
  }
  void fail(std::initializer_list<std::string> parts) {
    const auto id = pending(parts);
    if (id == 0) return;
    answered.insert(id);
    http.failNetwork(id);
    run();
  }
  // Answers every open write (creations, updates, pushes) with a plain success.
  void acceptWrites() {
    for (const auto& sent : http.requests()) {
      if (answered.count(sent.id) || sent.request.method == "GET") continue;
      respond(sent.id, 200, R"({"objectId":"new1"})");
    }
  }
  std::size_t countSent(std::initializer_list<std::string> parts) const {
    std::size_t n = 0;
    for (const auto& sent : http.requests()) {
      const auto text =
          sent.request.method + " " + decode(sent.request.url) + " " + sent.request.body;
      bool all = true;
      for (const auto& part : parts) all = all && text.find(part) != std::string::npos;
      n += all;
    }
    return n;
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
  std::set<engine::RequestId> answered;
  std::unique_ptr<engine::HeadlessPlatform> platform;
  std::unique_ptr<app::App> app;
};

}  // namespace qmv::testing
