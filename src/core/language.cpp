#include "core/language.h"

namespace qmv::core {

std::string localized(const std::string& langPreference, const std::string& english,
                      const std::string& spanish, Joiner joiner) {
  if (langPreference == "spanish") return spanish;
  if (langPreference == "english") return english;
  return english + (joiner == Joiner::Message ? "\n" : "/") + spanish;
}

}  // namespace qmv::core
