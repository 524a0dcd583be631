/*
 * Builds one phone's services on top of each other, from the device and settings up to the helpers
 * that take the whole App, then start() readies the backend client and opens the menu scene.
 */
#include "app/app.h"

#include "app/scene_names.h"
#include "core/language.h"
#include "engine/platform.h"
#include "engine/scenes.h"

namespace qmv::app {

// Members initialise in the header's order, so device_ and settings_ must stay declared above what
// reads them. The push token lambda names lifecycle_, which is built later, so it must not run
// during construction.
App::App(engine::Platform& platform, engine::Http& http, engine::Keychain& keychain,
         engine::Device device, core::Settings settings)
    : platform_(platform),
      http_(http),
      device_(std::move(device)),
      settings_(std::move(settings)),
      profiles_(device_.documentsDir, keychain),
      profileSaveAlert_(platform.alerts(), profiles_),
      rest_(settings_.backend, http_, platform.loop(), device_.temporaryDir),
      saveNotice_(platform.loop(), platform.alerts(), profiles_, rest_),
      directory_(rest_),
      installation_(rest_, profiles_, platform.loop(), device_,
                    [this] { return lifecycle_.pushToken(); }),
      session_(rest_, platform.loop(), settings_.networkTimeoutMs),
      updateCheck_(*this),
      lifecycle_(platform, saveNotice_, installation_),
      broadcastCheck_(*this),
      textSize_(*this) {
  // Looks the language up on each call, so a changed profile language shows.
  platform_.activity().nameWith([this] {
    return core::localized(profiles_.view().language, "Loading", "Cargando", core::Joiner::Label);
  });
}

// The platform can outlive this App, and the naming callback captures `this`.
App::~App() { platform_.activity().nameWith({}); }

void App::start() {
  rest_.init({{"appId", settings_.backend.applicationId},
              {"apiKey", settings_.backend.restApiKey},
              {"masterKey", settings_.backend.masterKey}});
  rest_.diagnostics.alert = [this](const std::string& title, const std::string& message) {
    platform_.alerts().show(title, message, {"OK"});
  };
  textSize_.apply();
  platform_.scenes().gotoScene(scene::kMenu, {engine::SceneEffect::None, 0});
}

}  // namespace qmv::app
