#include "scenes/bubble_messages/shown_text.h"

namespace qmv::scenes {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// A UTF-8 continuation byte (10xxxxxx) goes on the character before it.
bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

std::string shownText(std::string_view text) {
  // At most four bytes a character: a text this short cannot be too long.
  if (text.size() <= kMostShownCharacters) return std::string(text);
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!startsCharacter(text[at])) continue;
    if (characters == kMostShownCharacters) {
      std::string shown(text.substr(0, at));
      shown += kEllipsis;
      return shown;
    }
    ++characters;
  }
  return std::string(text);
}

}  // namespace qmv::scenes
