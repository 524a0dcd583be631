#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qmv::engine {

// The phone being simulated: its logical content area, which every screen lays out in, and how
// many pixels stand for one logical unit.
struct DeviceProfile {
  std::string name;      // "iphone", "android"
  std::string platform;  // "ios" or "android"
  double contentWidth = 0;
  double contentHeight = 0;
  double pixelRatio = 1;
  double safeTop = 0;  // logical units covered by the status bar or notch
  double safeBottom = 0;

  int pixelWidth() const;
  int pixelHeight() const;
};

std::optional<DeviceProfile> findDeviceProfile(const std::string& name);
std::vector<std::string> deviceProfileNames();

}  // namespace qmv::engine
