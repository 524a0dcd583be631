#pragma once

#include <filesystem>
#include <map>

#include "engine/keychain.h"

namespace qmv::engine {

// The keychain where no secret service answers: one JSON file readable by its owner only.
class FileKeychain : public Keychain {
 public:
  explicit FileKeychain(std::filesystem::path file);

  std::optional<std::string> read(const std::string& key) override;
  bool write(const std::string& key, const std::string& secret) override;
  bool remove(const std::string& key) override;

 private:
  bool store();
  std::filesystem::path file_;
  std::map<std::string, std::string> secrets_;
};

}  // namespace qmv::engine
