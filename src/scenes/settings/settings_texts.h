#pragma once

#include <string>

#include "core/language.h"

namespace qmv::scenes {

// What the settings say, in the preference's form.
std::string settingsTitle(core::Language language);
std::string backLabel(core::Language language);
std::string languageSectionTitle(core::Language language);
// The row of each of the profile's choices: the languages by their own names.
std::string languageRowLabel(const std::string& langPreference);
std::string aboutSectionTitle(core::Language language);
// "Version 1.56 (2024.3711)".
std::string versionLine(core::Language language);
std::string signOutLabel(core::Language language);
std::string signOutQuestion(core::Language language);
std::string yesLabel(core::Language language);

}  // namespace qmv::scenes
