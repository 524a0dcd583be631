/*
 * Turns the stored preference into a Language, then picks one of a text's two forms or joins them.
 */
#include "core/language.h"

namespace qmv::core {

Language languageOf(const std::string& langPreference) {
  if (langPreference == "spanish") return Language::Spanish;
  if (langPreference == "english") return Language::English;
  return Language::Both;
}

std::string localized(Language language, const std::string& english, const std::string& spanish,
                      Joiner joiner) {
  switch (language) {
    case Language::English:
      return english;
    case Language::Spanish:
      return spanish;
    case Language::Both:
      break;
  }
  // For "Yes" and "No" as the two forms, Label gives "Yes/No".
  return english + (joiner == Joiner::Message ? "\n" : "/") + spanish;
}

}  // namespace qmv::core
