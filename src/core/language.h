#pragma once

#include <string>

namespace qmv::core {

// The form every text takes: one language alone, or both.
enum class Language { English, Spanish, Both };

// The one rule for the profile's `langPreference`: "spanish" and "english" choose that language
// alone; any other value (also none yet) shows both, so a user who has not chosen can read it.
Language languageOf(const std::string& langPreference);

// How a text in both languages is joined: a line break in messages, "/" in titles and labels.
enum class Joiner { Message, Label };

// The text in the language's form; both is English first.
std::string localized(Language language, const std::string& english, const std::string& spanish,
                      Joiner joiner);

}  // namespace qmv::core
