#include <cstdlib>
#include <memory>

#include "app/identity.h"
#include "app/phone.h"
#include "app/settings.h"
#include "engine/desktop/run_desktop.h"

namespace {

std::filesystem::path defaultDataDir() {
  const char* home = std::getenv("HOME");
  return home ? std::filesystem::path(home) / ".local/share/qmv-text/phone"
              : std::filesystem::path("qmv-phone");
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<qmv::app::Phone> phone;
  qmv::engine::DesktopApp desktop;
  desktop.name = qmv::app::kAppName;
  desktop.assetDir = QMV_ASSET_DIR;
  desktop.start = [&phone](qmv::engine::Platform& platform,
                           const qmv::engine::DesktopOptions& options) {
    const auto dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    phone = std::make_unique<qmv::app::Phone>(platform, dataDir, qmv::app::Settings::builtIn());
    phone->start();
  };
  const int status = qmv::engine::runDesktop(argc, argv, desktop);
  phone.reset();
  return status;
}
