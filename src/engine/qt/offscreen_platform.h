#pragma once

#include <filesystem>

#include "engine/platform.h"
#include "engine/qt/qt_graphics.h"
#include "engine/qt/qt_loop.h"
#include "engine/qt/thread_worker.h"

namespace qmv::engine {

namespace detail {
// Built before the Platform that refers to them.
struct OffscreenParts {
  explicit OffscreenParts(std::filesystem::path assetDir)
      : offscreenGraphics(std::move(assetDir)) {}
  QtLoop offscreenLoop;
  QtGraphics offscreenGraphics;
};
}  // namespace detail

// A phone without a window on real time, over Qt's event loop: for tests against the local
// backend and for the tour, which wait for real answers. Needs a running QGuiApplication.
class OffscreenPlatform : private detail::OffscreenParts, public Platform {
 public:
  OffscreenPlatform(std::filesystem::path assetDir, const DeviceProfile& device)
      : OffscreenParts(std::move(assetDir)), Platform(offscreenLoop, offscreenGraphics, device) {
    setWorker(std::make_unique<ThreadWorker>(offscreenLoop));
    // No window will tell of a frame: what waits for one goes on at the next turn.
    firstFrameDrawn();
  }

  QtGraphics& graphics() { return offscreenGraphics; }
};

}  // namespace qmv::engine
