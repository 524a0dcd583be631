#pragma once

#include <string>

#include "core/language.h"

namespace qmv::scenes {

enum class SignInError { Network, Login };

// The login screen's error line: English for English alone, Spanish for the other forms.
std::string signInErrorText(core::Language language, SignInError kind);

}  // namespace qmv::scenes
