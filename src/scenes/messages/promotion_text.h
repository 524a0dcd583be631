#pragma once

#include <string>

#include "core/language.h"

namespace qmv::scenes {

// The promotion panel speaks one language: Spanish for those who chose it, English for everyone
// else, also for those who read both.
std::string promotionParagraph(core::Language language);
std::string storeButtonLabel(core::Language language);

}  // namespace qmv::scenes
