/*
 * Judges by character count whether the login fields hold enough, and picks the line that tells
 * the user what is missing, the user name before the password.
 */
#include "scenes/menu/login_hint.h"

namespace qmv::scenes {

namespace {

constexpr std::size_t kLeastFieldCharacters = 2;

}  // namespace

std::size_t characters(const std::string& utf8) {
  std::size_t count = 0;
  // UTF-8 continuation bytes, 10xxxxxx, are skipped: "ñ" is C3 B1, and only C3 counts.
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

bool holdsEnoughToLogIn(const std::string& field) {
  return characters(field) >= kLeastFieldCharacters;
}

std::string loginHint(const std::string& username, const std::string& password, bool enabled) {
  if (enabled) return {};
  if (!holdsEnoughToLogIn(username)) return "User name: at least 2 characters";
  if (!holdsEnoughToLogIn(password)) return "Password: at least 2 characters";
  return "Press Done to enable Log In";
}

}  // namespace qmv::scenes
