#include "scenes/settings/settings_texts.h"

#include "core/identity.h"

namespace qmv::scenes {

using core::Joiner;
using core::localized;

std::string settingsTitle(core::Language language) {
  return localized(language, "Settings", "Ajustes", Joiner::Label);
}

std::string backLabel(core::Language language) {
  return language == core::Language::Spanish ? "< Atrás" : "< Back";
}

std::string languageSectionTitle(core::Language language) {
  return localized(language, "Language", "Idioma", Joiner::Label);
}

std::string languageRowLabel(const std::string& langPreference) {
  if (langPreference == "english") return "English";
  if (langPreference == "spanish") return "Español";
  return "English + Español";
}

std::string aboutSectionTitle(core::Language language) {
  return localized(language, "About", "Acerca de", Joiner::Label);
}

std::string versionLine(core::Language language) {
  return localized(language, "Version", "Versión", Joiner::Label) + " " + core::kAppVersion + " (" +
         core::kAppBuild + ")";
}

std::string signOutLabel(core::Language language) {
  return localized(language, "Sign out", "Cerrar sesión", Joiner::Label);
}

std::string signOutQuestion(core::Language language) {
  return localized(language, "Sign out of QMV Text on this phone?",
                   "¿Cerrar sesión de QMV Text en este teléfono?", Joiner::Message);
}

std::string yesLabel(core::Language language) {
  return localized(language, "YES", "Sí", Joiner::Label);
}

}  // namespace qmv::scenes
