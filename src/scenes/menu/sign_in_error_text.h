#pragma once

#include <string>

#include "core/language.h"

namespace qmv::scenes {

enum class SignInError { Network, Login };

// The login screen's error line: English for English alone, Spanish for the other forms.
std::string signInErrorText(core::Language language, SignInError kind);
// The error line when the phone could not store the sign-in, in the preference's form.
std::string profileNotSavedText(core::Language language);

}  // namespace qmv::scenes
