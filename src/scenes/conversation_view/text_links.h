#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qmv::scenes {

// A telephone number or web address in a text, as byte offsets, and the URL that opens it.
struct TextLink {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string url;  // "tel:+15550104242", "https://…"; a bare "www." address gets "https://"
  friend bool operator==(const TextLink&, const TextLink&) = default;
};

// The links of a text in their order. A number counts when it has 7 to 15 digits, written with
// blanks, dots, dashes or brackets between them and maybe a leading "+"; dates and times, whose
// parts are joined by "/" and ":", never do. Punctuation that ends a sentence is not part of an
// address.
std::vector<TextLink> findLinks(const std::string& text);

}  // namespace qmv::scenes
