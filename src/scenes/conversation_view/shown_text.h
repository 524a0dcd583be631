#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qmv::scenes {

// The most of a message's text that a conversation lays out and draws. The backend takes no longer
// text from a phone, but a record written otherwise may hold any length, and laying out all of it
// would hold the screen up.
inline constexpr std::size_t kMostShownCharacters = 10'000;

// Appends the text as a conversation shows it: whole up to kMostShownCharacters characters, else
// its first kMostShownCharacters characters (cut between two UTF-8 characters) and "…".
void appendShownText(std::string& out, std::string_view text);

}  // namespace qmv::scenes
