#pragma once

#include <string>

#include "core/language.h"

namespace qmv::app {

// What a reader hears of a box whose content is longer than it: that it scrolls, and how.
inline std::string scrollNote(core::Language language) {
  return core::localized(language, "Scrolls: more below, scroll down to read it.",
                         "Se desplaza: hay más abajo, desplácese hacia abajo para leerlo.",
                         core::Joiner::Message);
}

}  // namespace qmv::app
