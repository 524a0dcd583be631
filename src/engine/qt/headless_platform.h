#pragma once

#include <filesystem>
#include <string>

#include "engine/manual_loop.h"
#include "engine/platform.h"
#include "engine/qt/qt_graphics.h"

namespace qmv::engine {

namespace detail {
// Built before the Platform that refers to them.
struct HeadlessParts {
  explicit HeadlessParts(std::filesystem::path assetDir) : headlessGraphics(std::move(assetDir)) {}
  ManualLoop headlessLoop;
  QtGraphics headlessGraphics;
};
}  // namespace detail

// A phone without a window, on virtual time: tests advance the loop and look at the stage, and
// render it into pictures when they want to see it.
class HeadlessPlatform : private detail::HeadlessParts, public Platform {
 public:
  explicit HeadlessPlatform(std::filesystem::path assetDir, const std::string& device = "iphone");

  ManualLoop& manualLoop() { return headlessLoop; }
  QtGraphics& graphics() { return headlessGraphics; }
};

}  // namespace qmv::engine
