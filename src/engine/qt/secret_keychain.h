#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/keychain.h"

class QByteArray;

namespace qmv::engine {

class Platform;

// A secret may hold any bytes (a directory answer in another encoding): the service keeps them as
// binary data, byte for byte, never as a text that would have to be UTF-8.
QByteArray storedSecret(const std::string& secret);
std::string secretFromStored(const QByteArray& stored);

// The platform's secret service through QtKeychain. Values are cached after the first read, and
// writes go out in the background, so the loop waits on the service once per key at most.
class SecretKeychain : public Keychain {
 public:
  explicit SecretKeychain(std::string service);

  std::optional<std::string> read(const std::string& key) override;
  bool write(const std::string& key, const std::string& secret) override;
  bool remove(const std::string& key) override;

 private:
  std::string service_;
  std::map<std::string, std::optional<std::string>> cache_;
};

// The secret service when one answers its probe, else a private file in the data folder. Returns
// at once: the probe runs on the loop once the platform's first screen is out, and only a read of
// a secret not written since waits for it, at most three seconds after the probe started.
std::unique_ptr<Keychain> openKeychain(const std::filesystem::path& dataDir, Platform& platform);

}  // namespace qmv::engine
