#include <cstdlib>
#include <memory>

#include "core/identity.h"
#include "core/settings.h"
#include "engine/desktop/run_desktop.h"
#include "phone.h"

namespace {

std::filesystem::path defaultDataDir() {
  const char* home = std::getenv("HOME");
  return home ? std::filesystem::path(home) / ".local/share/qmv-text/phone"
              : std::filesystem::path("qmv-phone");
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<qmv::Phone> phone;
  qmv::engine::DesktopApp desktop;
  desktop.name = qmv::core::kAppName;
  desktop.assetDir = QMV_ASSET_DIR;
  desktop.start = [&phone](qmv::engine::Platform& platform,
                           const qmv::engine::DesktopOptions& options) {
    const auto dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    phone = std::make_unique<qmv::Phone>(platform, dataDir, qmv::core::Settings::builtIn());
    phone->start();
  };
  const int status = qmv::engine::runDesktop(argc, argv, desktop);
  phone.reset();
  return status;
}
