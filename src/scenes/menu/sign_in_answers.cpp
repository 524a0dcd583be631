#include "scenes/menu/sign_in_answers.h"

#include "backend/directory_text.h"

namespace qmv::scenes {
namespace {

// ASCII letters, and the capitals of Latin-1 (UTF-8 "\xC3\x80" to "\xC3\x9E", but not the
// multiplication sign "\xC3\x97"), which lie 0x20 below their small letters.
std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const auto c = static_cast<unsigned char>(lower[i]);
    if (c >= 'A' && c <= 'Z') {
      lower[i] = static_cast<char>(c + 0x20);
    } else if (c == 0xC3 && i + 1 < lower.size()) {
      const auto next = static_cast<unsigned char>(lower[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97)
        lower[i + 1] = static_cast<char>(next + 0x20);
      // The second byte of a pair is stepped over whether or not it was folded. "Ñ" is C3 91 and
      // becomes C3 B1, the bytes of "ñ".
      ++i;
    }
  }
  return lower;
}

template <typename Keep>
std::vector<std::string> entriesWhere(std::string_view parentList, const Keep& keep) {
  std::vector<std::string> entries;
  for (auto& piece : backend::split(parentList, "<parent>")) {
    const auto name = backend::tagValue(piece, "username");
    if (name && keep(*name)) entries.push_back(std::move(piece));
  }
  return entries;
}

}  // namespace

bool sameUserName(std::string_view a, std::string_view b) { return lowerCase(a) == lowerCase(b); }

std::vector<std::string> namedEntries(std::string_view parentList) {
  return entriesWhere(parentList, [](const std::string&) { return true; });
}

std::vector<std::string> userEntries(std::string_view parentList, std::string_view username) {
  return entriesWhere(parentList,
                      [username](const std::string& name) { return sameUserName(name, username); });
}

}  // namespace qmv::scenes
