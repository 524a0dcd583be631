#pragma once

#include <string>

namespace qmv::scenes {

enum class SignInError { Network, Login };

// The login screen's error line: English for an English preference, Spanish for any other.
std::string signInErrorText(const std::string& langPreference, SignInError kind);

}  // namespace qmv::scenes
