#pragma once

#include <string>

namespace qmv::core {

// How a text in both languages is joined: a line break in messages, "/" in titles and labels.
enum class Joiner { Message, Label };

// Spanish alone for "spanish", English alone for "english", and both, English first, for any other
// preference (also none yet).
std::string localized(const std::string& langPreference, const std::string& english,
                      const std::string& spanish, Joiner joiner);

}  // namespace qmv::core
