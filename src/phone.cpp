/*
 * Builds one phone's services on a given platform and connects them. The keychain and HTTP come
 * first because the App takes references to them; the push client follows, and both its token and
 * the remote notifications go into the platform's events. start() registers the scenes before it
 * starts the app, and leaves the push connection until the first frame is out.
 */
#include "phone.h"

#include "app/app.h"
#include "core/identity.h"
#include "engine/events.h"
#include "engine/first_frame_http.h"
#include "engine/platform.h"
#include "engine/qt/gateway_push_client.h"
#include "engine/qt/network_module.h"
#include "engine/qt/secret_keychain.h"
#include "register_scenes.h"

namespace qmv {

Phone::Phone(engine::Platform& platform, const std::filesystem::path& dataDir,
             core::Settings settings)
    : platform_(platform),
      keychain_(engine::openKeychain(dataDir, platform)),
      http_(std::make_unique<engine::FirstFrameHttp>(
          platform, [&loop = platform.loop(), timeoutMs = settings.networkTimeoutMs] {
            return engine::networkModule().makeHttp(loop, timeoutMs);
          })) {
  auto device = engine::openDevice(dataDir, platform.profile().platform, core::kAppName);
  // The push device and the gateway address are taken here because `device` and `settings` are
  // moved into the App just below.
  const engine::PushDevice pushDevice{device.platform, device.deviceId};
  const std::string gateway = settings.pushGatewayUrl;
  app_ = std::make_unique<app::App>(platform, *http_, *keychain_, std::move(device),
                                    std::move(settings));
  push_ = std::make_unique<engine::GatewayPushClient>(
      platform.loop(), *http_, gateway, pushDevice,
      [this](std::string token) {
        engine::Notification registration;
        registration.kind = engine::Notification::Kind::Registration;
        registration.token = std::move(token);
        platform_.events().emitNotification(registration);
      },
      [this](const engine::Notification& remote) { platform_.events().emitNotification(remote); });
}

// Defaulted here because the header only forward-declares the types its unique_ptrs own. Members
// end in reverse order: the lifetime first, then push and App, and last the HTTP and keychain they
// use.
Phone::~Phone() = default;

void Phone::start() {
  scenes::registerScenes(*app_);
  app_->start();
  // The gateway's connection would share the first screen's milliseconds; pushes can wait them.
  platform_.afterFirstFrame(lifetime_.bind([this] { push_->start(); }));
}

}  // namespace qmv
