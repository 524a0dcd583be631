#pragma once

#include <cstddef>
#include <string>

namespace qmv::scenes {

// Characters, not bytes: "ñ" is one.
std::size_t characters(const std::string& utf8);

// Whether a field holds enough for Log In: two characters.
bool holdsEnoughToLogIn(const std::string& field);

// The line under the fields while Log In is not enabled, in English as the rest of the screen:
// what is still missing, or, when both fields hold enough but the button has not been judged
// again since (the password is judged while typing only past three characters), how to have it
// judged. Empty while Log In is enabled.
std::string loginHint(const std::string& username, const std::string& password, bool enabled);

}  // namespace qmv::scenes
