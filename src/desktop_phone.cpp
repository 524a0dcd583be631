/*
 * Describes the app to the desktop engine and hands over control; the engine calls back through
 * start to have the phone built.
 */
#include "desktop_phone.h"

#include <cstdlib>
#include <memory>

#include "app/app.h"
#include "core/identity.h"
#include "engine/desktop/run_desktop.h"
#include "phone.h"

namespace qmv {
namespace {

// Without HOME the folder is relative to the working directory.
std::filesystem::path defaultDataDir() {
  const char* home = std::getenv("HOME");
  return home ? std::filesystem::path(home) / ".local/share/qmv-text/phone"
              : std::filesystem::path("qmv-phone");
}

}  // namespace

int runDesktopPhone(int argc, char** argv, core::Settings settings) {
  engine::DesktopApp desktop;
  desktop.name = core::kAppName;
  desktop.assetDir = QMV_ASSET_DIR;
  desktop.preparedImageDir = QMV_PREPARED_IMAGE_DIR;
  desktop.start = [&settings](engine::Platform& platform, const engine::DesktopOptions& options) {
    const auto dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    // The settings are moved out, so they serve one phone only.
    auto phone = std::make_shared<Phone>(platform, dataDir, std::move(settings));
    // Set before start(), so the phone starts with this size already in place.
    if (options.textSize) phone->app().textSize().setForRun(*options.textSize);
    phone->start();
    return phone;
  };
  return engine::runDesktop(argc, argv, desktop);
}

}  // namespace qmv
