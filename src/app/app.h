#pragma once

#include <memory>
#include <optional>

#include "app/broadcast_check.h"
#include "app/lifecycle.h"
#include "app/profile_save_alert.h"
#include "app/save_progress_notice.h"
#include "app/text_size_setting.h"
#include "app/update_check.h"
#include "backend/backend_session.h"
#include "backend/directory_client.h"
#include "backend/installation.h"
#include "backend/rest_client.h"
#include "core/profile_store.h"
#include "core/settings.h"
#include "engine/device.h"

namespace qmv::engine {
class Http;
class Keychain;
class Platform;
}  // namespace qmv::engine

namespace qmv::app {

// All app-wide state of one phone. Two Apps (a parent's phone and a therapist's) can run side by
// side in one process, each on its own platform, folders and keychain.
class App {
 public:
  App(engine::Platform& platform, engine::Http& http, engine::Keychain& keychain,
      engine::Device device, core::Settings settings);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // From process start to the first usable screen: keys to the backend client, then the login
  // screen, with no transition.
  void start();

  engine::Platform& platform() const { return platform_; }
  engine::Http& http() const { return http_; }
  const engine::Device& device() const { return device_; }
  const core::Settings& settings() const { return settings_; }
  core::ProfileStore& profiles() { return profiles_; }
  backend::RestClient& rest() { return rest_; }
  SaveProgressNotice& saveNotice() { return saveNotice_; }
  backend::DirectoryClient& directory() { return directory_; }
  backend::DeviceInstallation& installation() { return installation_; }
  backend::BackendSession& session() { return session_; }
  UpdateCheck& updateCheck() { return updateCheck_; }
  Lifecycle& lifecycle() { return lifecycle_; }
  BroadcastCheck& broadcastCheck() { return broadcastCheck_; }
  TextSizeSetting& textSize() { return textSize_; }

  // The running version; set when the login screen's module is first loaded.
  double currentUpdate = 0;
  // The newest version the backend announced, once the update check has answered.
  std::optional<double> latestUpdate;

 private:
  engine::Platform& platform_;
  engine::Http& http_;
  engine::Device device_;
  core::Settings settings_;
  core::ProfileStore profiles_;
  ProfileSaveAlert profileSaveAlert_;
  backend::RestClient rest_;
  SaveProgressNotice saveNotice_;
  backend::DirectoryClient directory_;
  backend::DeviceInstallation installation_;
  backend::BackendSession session_;
  UpdateCheck updateCheck_;
  Lifecycle lifecycle_;
  BroadcastCheck broadcastCheck_;
  TextSizeSetting textSize_;
};

}  // namespace qmv::app
