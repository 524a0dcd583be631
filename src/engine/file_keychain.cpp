#include "engine/file_keychain.h"

#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/log.h"

namespace qmv::engine {

FileKeychain::FileKeychain(std::filesystem::path file) : file_(std::move(file)) {
  const auto content = readFile(file_);
  if (!content) return;
  const auto parsed = nlohmann::json::parse(*content, nullptr, false);
  if (!parsed.is_object()) {
    log::warn("keychain file is unreadable; starting without stored secrets");
    return;
  }
  for (const auto& [key, value] : parsed.items()) {
    if (value.is_string()) {
      secrets_[key] = value.get<std::string>();
      log::addSecret(secrets_[key]);
    }
  }
}

std::optional<std::string> FileKeychain::read(const std::string& key) {
  auto it = secrets_.find(key);
  if (it == secrets_.end()) return std::nullopt;
  return it->second;
}

bool FileKeychain::write(const std::string& key, const std::string& secret) {
  log::addSecret(secret);
  auto it = secrets_.find(key);
  if (it != secrets_.end() && it->second == secret) return true;
  secrets_[key] = secret;
  return store();
}

bool FileKeychain::remove(const std::string& key) {
  if (secrets_.erase(key) == 0) return true;
  return store();
}

bool FileKeychain::store() {
  nlohmann::json all = nlohmann::json::object();
  for (const auto& [key, value] : secrets_) all[key] = value;
  return writeFileAtomically(file_, all.dump(), /*ownerOnly=*/true);
}

}  // namespace qmv::engine
