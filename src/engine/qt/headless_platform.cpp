/*
 * Looks up the device profile by name and builds the platform with it over its own loop and
 * graphics; an unknown name throws std::invalid_argument out of the constructor.
 */
#include "engine/qt/headless_platform.h"

#include <stdexcept>

namespace qmv::engine {

namespace {

DeviceProfile requireProfile(const std::string& device) {
  if (auto profile = findDeviceProfile(device)) return *profile;
  throw std::invalid_argument("unknown device profile: " + device);
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(std::filesystem::path assetDir, const std::string& device)
    : HeadlessParts(std::move(assetDir)),
      Platform(headlessLoop, headlessGraphics, requireProfile(device)) {}

}  // namespace qmv::engine
