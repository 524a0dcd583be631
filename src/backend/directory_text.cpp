/*
 * Cuts values out of directory text by searching for fixed markers: split does the cutting,
 * tagValue takes the piece behind a marker and strips its markup, and tagNumber reads that value's
 * leading integer.
 */
#include "backend/directory_text.h"

#include <charconv>

namespace qmv::backend {

std::vector<std::string> split(std::string_view text, std::string_view delimiter) {
  std::vector<std::string> pieces;
  // An empty delimiter would be found again at the same position without moving start, so the loop
  // below would never end.
  if (delimiter.empty()) {
    if (!text.empty()) pieces.emplace_back(text);
    return pieces;
  }
  std::size_t start = 0;
  for (std::size_t at = text.find(delimiter); at != std::string_view::npos;
       at = text.find(delimiter, start)) {
    if (at != 0) pieces.emplace_back(text.substr(start, at - start));
    start = at + delimiter.size();
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

std::optional<std::string> tagValue(std::string_view piece, std::string_view tag) {
  const auto pieces = split(piece, std::string(tag) + ">");
  if (pieces.size() < 2) return std::nullopt;
  std::string withoutGreaterThan;
  for (const char c : pieces[1]) {
    if (c != '>') withoutGreaterThan.push_back(c);
  }
  std::string value;
  for (std::size_t i = 0; i < withoutGreaterThan.size(); ++i) {
    if (withoutGreaterThan.compare(i, 2, "</") == 0) {
      ++i;
    } else {
      value.push_back(withoutGreaterThan[i]);
    }
  }
  return value;
}

std::optional<long long> tagNumber(std::string_view piece, std::string_view tag) {
  const auto value = tagValue(piece, tag);
  if (!value) return std::nullopt;
  long long number = 0;
  // Reading stops at the first non-digit, so "12abc" gives 12; an empty value, a leading space or
  // a number beyond long long gives nothing.
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
  if (error != std::errc()) return std::nullopt;
  return number;
}

}  // namespace qmv::backend
