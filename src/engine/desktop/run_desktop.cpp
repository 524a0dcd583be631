#include "engine/desktop/run_desktop.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUrl>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "engine/desktop/desktop_location.h"
#include "engine/desktop/simulator_window.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/qt/qt_graphics.h"
#include "engine/qt/qt_loop.h"
#include "engine/qt/qt_text_layout.h"
#include "engine/qt/system_font_config.h"
#include "engine/qt/thread_worker.h"

namespace qmv::engine {

namespace {

constexpr std::int64_t kSettleCheckMs = 100;
constexpr std::int64_t kSettledForMs = 1000;
// A screen that never settles (an endless animation) is taken as it is after this long.
constexpr std::int64_t kLongestWaitMs = 20000;

void shootWhenSettled(Platform& platform, const SimulatorWindow& window,
                      const std::filesystem::path& path, std::int64_t deadline) {
  Loop& loop = platform.loop();
  const bool settled =
      platform.transitions().idle() && loop.monotonicNow() - window.lastChangeMs() >= kSettledForMs;
  if (!settled && loop.monotonicNow() < deadline) {
    loop.after(kSettleCheckMs, [&platform, &window, path, deadline] {
      shootWhenSettled(platform, window, path, deadline);
    });
    return;
  }
  const bool saved = platform.stage().saveScreenshot(path);
  if (saved) log::info("screenshot written to " + path.string());
  QCoreApplication::exit(saved ? 0 : 1);
}

// The most memory the process has had resident until now (the kernel's VmHWM), told with the
// first frame's moment: what the start cost in memory, before the work that waited for the frame.
void tellPeakResident() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) {
      std::cout << "peak resident kB " << std::strtoll(line.c_str() + 6, nullptr, 10) << "\n";
    }
  }
  std::cout << std::flush;
}

std::vector<std::string> arguments(int argc, char** argv) {
  return {argv + std::min(argc, 1), argv + argc};
}

}  // namespace

int runDesktop(int argc, char** argv, const DesktopApp& app) {
  const std::string program =
      argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string("qmv-text");
  // The usage needs no window, so it is printed before Qt looks for a display.
  if (parseCommandLine(arguments(argc, argv)).help) {
    std::cout << commandLineUsage(program);
    return 0;
  }
  QCoreApplication::setApplicationName(QString::fromStdString(app.name));
  const std::filesystem::path cacheDir =
      QStandardPaths::writableLocation(QStandardPaths::CacheLocation).toStdString();
  // Reading the fonts' configuration needs no Qt, so it goes on while Qt starts.
  std::jthread fontConfig([fontList = cacheDir / "font-list"] { loadFontConfigs(fontList); });
  QGuiApplication application(argc, argv);

  // Qt has taken its own arguments (-platform and the like) out of argv by now.
  const CommandLineResult parsed = parseCommandLine(arguments(argc, argv));
  if (!parsed.options) {
    std::cerr << program << ": " << parsed.error << "\n" << commandLineUsage(program);
    return 2;
  }
  const DesktopOptions& options = *parsed.options;
  // On a thread of the pool while the first screen is built, and only once the run is certain.
  QThreadPool::globalInstance()->start(buildFontDatabase);

  QtLoop loop;
  QtGraphics graphics(app.assetDir);
  if (!app.preparedImageDir.empty()) graphics.readPreparedImagesFrom(app.preparedImageDir);
  graphics.keepDecodedImagesIn(cacheDir / "decoded-images");
  Platform platform(loop, graphics, *findDeviceProfile(options.device));
  std::string locationError;
  auto location = makeDesktopLocation(loop, options.others, locationError);
  if (!location) {
    std::cerr << locationError << "\n";
    return 2;
  }
  platform.setLocation(std::move(location));
  platform.setWorker(std::make_unique<ThreadWorker>(loop));
  SimulatorWindow window(platform, graphics, QString::fromStdString(app.name));

  platform.system().setHooks({
      [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); },
      // Leaving from inside a callback would cut it short; the loop's next turn ends the run.
      [&loop] { loop.after(0, [] { QCoreApplication::quit(); }); },
      [&window](int badge) { window.showBadge(badge); },
      {},
  });

  std::shared_ptr<void> running;
  loop.guard([&] { running = app.start(platform, options); });
  window.setFirstFrameListener([&loop, &platform, exit = options.exitAfterFirstFrame] {
    if (exit) {
      // On the next turn, so that the frame is flushed to the window first, and before the work
      // that waited for the frame. The moment is told on the machine's monotonic clock, so that a
      // timer of the start can leave the run's end out of it.
      loop.after(0, [] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::cout << "first frame at monotonic ns "
                  << std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() << "\n";
        tellPeakResident();
        QCoreApplication::quit();
      });
    }
    platform.firstFrameDrawn();
  });
  window.show();
  if (!options.screenshot.empty()) {
    shootWhenSettled(platform, window, options.screenshot, loop.monotonicNow() + kLongestWaitMs);
  }
  return application.exec();
}

}  // namespace qmv::engine
