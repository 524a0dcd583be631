#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/keychain.h"

namespace qmv::core {

// The phone's one persistent record (who is signed in, the device's registration ids, the
// language and a few caches), kept as JSON in "gameData.txt" in the documents folder. The password
// never touches the file: it lives in the keychain and is merged in on every load.
class ProfileStore {
 public:
  ProfileStore(std::filesystem::path documentsDir, engine::Keychain& keychain);

  static nlohmann::json defaults();

  // Reads the file anew on every call. A missing or near-empty file is replaced by the defaults;
  // an unreadable one is kept aside under another name and replaced by the defaults too.
  nlohmann::json loadGameData();
  // Writes the whole record; the old file stays intact until the new one is complete.
  bool saveGameData(const nlohmann::json& profile);

  std::filesystem::path file() const { return file_; }

 private:
  void keepAside(const std::string& content);
  std::filesystem::path file_;
  engine::Keychain& keychain_;
};

}  // namespace qmv::core
