#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/keychain.h"

namespace qmv::engine {

// The platform's secret service through QtKeychain. Values are cached after the first read, and
// writes go out in the background, so the app's loop never waits on the service after start-up.
class SecretKeychain : public Keychain {
 public:
  explicit SecretKeychain(std::string service);

  // True when the secret service answered a probe; without one the app uses a FileKeychain.
  bool available() const { return available_; }

  std::optional<std::string> read(const std::string& key) override;
  bool write(const std::string& key, const std::string& secret) override;
  bool remove(const std::string& key) override;

 private:
  std::string service_;
  bool available_ = false;
  std::map<std::string, std::optional<std::string>> cache_;
};

// The secret service when one answers, else a private file in the data folder.
std::unique_ptr<Keychain> openKeychain(const std::filesystem::path& dataDir);

}  // namespace qmv::engine
