/*
 * Prepares a phone's data folder and gives it an id that stays the same from one launch to the
 * next.
 */
#include "engine/device.h"

#include <fstream>
#include <random>
#include <sstream>

#include "engine/files.h"

namespace qmv::engine {
namespace {

std::string newDeviceId() {
  std::random_device random;
  std::ostringstream out;
  const char* hex = "0123456789ABCDEF";
  for (int i = 0; i < 32; ++i) {
    // Dashes split the 32 hex digits into groups of 8, 4, 4, 4 and 12.
    if (i == 8 || i == 12 || i == 16 || i == 20) out << '-';
    out << hex[random() % 16];
  }
  return out.str();
}

}  // namespace

Device openDevice(const std::filesystem::path& dataDir, const std::string& platform,
                  const std::string& appName) {
  Device device;
  device.platform = platform;
  device.appName = appName;
  device.documentsDir = dataDir / "documents";
  device.temporaryDir = dataDir / "tmp";
  std::filesystem::create_directories(device.documentsDir);
  std::filesystem::create_directories(device.temporaryDir);

  const auto idFile = dataDir / "device-id";
  // An empty id file counts as a missing one, so a new id is made and stored over it.
  if (auto stored = readFile(idFile); stored && !stored->empty()) {
    device.deviceId = *stored;
  } else {
    device.deviceId = newDeviceId();
    writeFileAtomically(idFile, device.deviceId);
  }
  return device;
}

}  // namespace qmv::engine
