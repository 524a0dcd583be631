/*
 * Keeps secrets in a map in memory and mirrors the whole map to one JSON file. The constructor
 * loads the file once, and reads are then answered from the map alone. A write or removal that
 * changes the map rewrites the file through store(). Each secret is registered with the log as it
 * is loaded or written, so log lines can be scrubbed of it.
 */
#include "engine/file_keychain.h"

#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/log.h"

namespace qmv::engine {
namespace {

// A secret may hold any bytes (a directory answer in another encoding), and JSON text holds only
// UTF-8, so the file keeps each secret as the hexadecimal digits of its bytes.
constexpr const char* kBytesKey = "hex";

std::string toHex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The byte must be unsigned: a negative char would index outside the digits. Byte 195 becomes
  // "c3".
  for (const unsigned char byte : bytes) {
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0x0F]);
  }
  return out;
}

int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

std::optional<std::string> fromHex(const std::string& digits) {
  // Each byte takes two digits, so an odd length cannot be decoded; an empty text gives an empty
  // secret.
  if (digits.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(digits.size() / 2);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = hexValue(digits[i]), low = hexValue(digits[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // For "c3" this is 12 << 4 | 3, which is 195.
    bytes.push_back(static_cast<char>(high << 4 | low));
  }
  return bytes;
}

// Files written before secrets were kept as bytes hold them as plain JSON texts.
std::optional<std::string> secretOf(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (!value.is_object()) return std::nullopt;
  const auto digits = value.find(kBytesKey);
  if (digits == value.end() || !digits->is_string()) return std::nullopt;
  return fromHex(digits->get<std::string>());
}

}  // namespace

FileKeychain::FileKeychain(std::filesystem::path file) : file_(std::move(file)) {
  const auto content = readFile(file_);
  if (!content) return;
  // With exceptions turned off, broken JSON yields a discarded value, which fails the object test
  // below just as a valid array would.
  const auto parsed = nlohmann::json::parse(*content, nullptr, false);
  if (!parsed.is_object()) {
    log::warn("keychain file is unreadable; starting without stored secrets");
    return;
  }
  for (const auto& [key, value] : parsed.items()) {
    if (auto secret = secretOf(value)) {
      log::addSecret(*secret);
      secrets_[key] = std::move(*secret);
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
  // A key that is not held counts as removed, and the file stays untouched.
  if (secrets_.erase(key) == 0) return true;
  return store();
}

bool FileKeychain::store() {
  nlohmann::json all = nlohmann::json::object();
  // Entries loaded as plain texts are written in the hexadecimal form here, so the first store
  // converts them.
  for (const auto& [key, value] : secrets_) all[key] = {{kBytesKey, toHex(value)}};
  return writeFileAtomically(file_, all.dump(), /*ownerOnly=*/true);
}

}  // namespace qmv::engine
