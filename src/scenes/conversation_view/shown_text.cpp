#include "scenes/conversation_view/shown_text.h"

namespace qmv::scenes {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// A UTF-8 continuation byte (10xxxxxx) goes on the character before it.
bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

void appendShownText(std::string& out, std::string_view text) {
  // At most four bytes a character: a text this short cannot be too long.
  if (text.size() > kMostShownCharacters) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (!startsCharacter(text[at])) continue;
      if (characters == kMostShownCharacters) {
        out.append(text.substr(0, at)).append(kEllipsis);
        return;
      }
      ++characters;
    }
  }
  out.append(text);
}

}  // namespace qmv::scenes
