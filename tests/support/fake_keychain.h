/*
 * Keeps secrets in a public in-memory map, so a test can seed or inspect them directly; reading an
 * absent key gives nullopt, and write and remove always report success.
 */
#pragma once

#include <map>

#include "engine/keychain.h"

namespace qmv::testing {

class FakeKeychain : public engine::Keychain {
 public:
  std::optional<std::string> read(const std::string& key) override {
    auto it = secrets.find(key);
    if (it == secrets.end()) return std::nullopt;
    return it->second;
  }
  bool write(const std::string& key, const std::string& secret) override {
    secrets[key] = secret;
    return true;
  }
  bool remove(const std::string& key) override {
    secrets.erase(key);
    return true;
  }
  std::map<std::string, std::string> secrets;
};

}  // namespace qmv::testing
