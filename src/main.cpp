#include <cstdlib>
#include <memory>

#include "app/app.h"
#include "app/identity.h"
#include "app/settings.h"
#include "engine/desktop/run_desktop.h"
#include "engine/device.h"
#include "engine/keychain.h"
#include "engine/platform.h"
#include "engine/qt/qt_http.h"
#include "engine/qt/secret_keychain.h"

namespace {

// What one simulated phone is made of, beside the platform the shell gives it.
struct Phone {
  std::unique_ptr<qmv::engine::Keychain> keychain;
  std::unique_ptr<qmv::engine::QtHttp> http;
  std::unique_ptr<qmv::app::App> app;
};

}  // namespace

int main(int argc, char** argv) {
  Phone phone;
  qmv::engine::DesktopApp desktop;
  desktop.name = qmv::app::kAppName;
  desktop.assetDir = QMV_ASSET_DIR;
  desktop.start = [&phone](qmv::engine::Platform& platform,
                           const qmv::engine::DesktopOptions& options) {
    const auto settings = qmv::app::Settings::builtIn();
    const char* home = std::getenv("HOME");
    const auto dataDir = !options.dataDir.empty() ? options.dataDir
                         : home ? std::filesystem::path(home) / ".local/share/qmv-text/phone"
                                : std::filesystem::path("qmv-phone");
    auto device = qmv::engine::openDevice(dataDir, platform.profile().platform, qmv::app::kAppName);
    phone.keychain = qmv::engine::openKeychain(dataDir);
    phone.http = std::make_unique<qmv::engine::QtHttp>(platform.loop(), settings.networkTimeoutMs);
    phone.app = std::make_unique<qmv::app::App>(platform, *phone.http, *phone.keychain,
                                                std::move(device), settings);
    phone.app->start();
  };
  const int status = qmv::engine::runDesktop(argc, argv, desktop);
  phone.app.reset();
  return status;
}
