#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/language.h"

namespace qmv::scenes::signature {

// The alert that tells the parent the signature needs the phone's position.
struct LocationAlert {
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
  // On iOS the first button opens the app's page in the phone's settings.
  std::optional<std::string> firstButtonUrl;
};

// After the platform ("ios" or another), the user's language, and the error message of the last
// location report, when it had one (shown under the text).
LocationAlert locationAlert(const std::string& platform, core::Language language,
                            const std::optional<std::string>& errorMessage);

}  // namespace qmv::scenes::signature
