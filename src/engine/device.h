#pragma once

#include <filesystem>
#include <string>

namespace qmv::engine {

// Folders and facts of one simulated (or real) phone.
struct Device {
  std::string platform;                // "ios" or "android"
  std::string deviceId;                // created once per data folder and kept there
  std::string appName;                 // the name the platform reports for the app
  std::filesystem::path documentsDir;  // kept across launches
  std::filesystem::path temporaryDir;  // may be emptied between launches
};

// Lays out <dataDir>/documents and <dataDir>/tmp, and reads or creates <dataDir>/device-id.
Device openDevice(const std::filesystem::path& dataDir, const std::string& platform,
                  const std::string& appName);

}  // namespace qmv::engine
