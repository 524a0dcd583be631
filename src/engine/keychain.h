#pragma once

#include <optional>
#include <string>

namespace qmv::engine {

// Secure storage for secrets, keyed by name. Synchronous on purpose: the profile is loaded and
// saved in one step by every screen, and the store keeps the values it has read in memory.
class Keychain {
 public:
  virtual ~Keychain() = default;
  virtual std::optional<std::string> read(const std::string& key) = 0;
  virtual bool write(const std::string& key, const std::string& secret) = 0;
  virtual bool remove(const std::string& key) = 0;
};

}  // namespace qmv::engine
