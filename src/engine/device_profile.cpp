#include "engine/device_profile.h"

#include <cmath>

namespace qmv::engine {

namespace {

// The iPhone's content area is taller than twice its width, as on every notched iPhone; the
// Android phone has the classic 16:9 shape, so both letterbox cases get exercised.
const std::vector<DeviceProfile>& profiles() {
  static const std::vector<DeviceProfile> all = {
      {"iphone", "ios", 320, 693, 3, 38, 28},
      {"android", "android", 360, 640, 3, 24, 0},
  };
  return all;
}

}  // namespace

int DeviceProfile::pixelWidth() const {
  return static_cast<int>(std::lround(contentWidth * pixelRatio));
}

int DeviceProfile::pixelHeight() const {
  return static_cast<int>(std::lround(contentHeight * pixelRatio));
}

std::optional<DeviceProfile> findDeviceProfile(const std::string& name) {
  for (const auto& profile : profiles()) {
    if (profile.name == name) return profile;
  }
  return std::nullopt;
}

std::vector<std::string> deviceProfileNames() {
  std::vector<std::string> names;
  for (const auto& profile : profiles()) names.push_back(profile.name);
  return names;
}

}  // namespace qmv::engine
