#pragma once

#include <filesystem>
#include <memory>

#include "core/settings.h"
#include "engine/lifetime.h"

namespace qmv::engine {
class GatewayPushClient;
class Http;
class Keychain;
class Platform;
}  // namespace qmv::engine

namespace qmv::app {
class App;
}  // namespace qmv::app

namespace qmv {

// One phone: its keychain, HTTP, push service and App, on a platform that a window, a test or the
// tour provides. Its data folder holds everything the phone keeps, so two phones can run side by
// side in one process.
class Phone {
 public:
  Phone(engine::Platform& platform, const std::filesystem::path& dataDir, core::Settings settings);
  ~Phone();
  Phone(const Phone&) = delete;
  Phone& operator=(const Phone&) = delete;

  // Start-up of the app, then, once its first screen is out, registration for pushes; the token
  // arrives later as an event.
  void start();

  app::App& app() const { return *app_; }

 private:
  engine::Platform& platform_;
  std::unique_ptr<engine::Keychain> keychain_;
  std::unique_ptr<engine::Http> http_;
  std::unique_ptr<app::App> app_;
  std::unique_ptr<engine::GatewayPushClient> push_;
  engine::Lifetime lifetime_;
};

}  // namespace qmv
