#pragma once

#include <functional>

#include "core/language.h"
#include "engine/alerts.h"

namespace qmv::scenes {

// Tells the user that the conversation list could not be loaded, so an empty or short list is not
// taken for the practice's whole list; `retry` runs when the user asks to try at once.
engine::AlertId tellListUnavailable(engine::Alerts& alerts, core::Language language,
                                    std::function<void()> retry);

}  // namespace qmv::scenes
