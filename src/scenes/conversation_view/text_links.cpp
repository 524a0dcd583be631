/*
 * Finds web addresses and telephone numbers in a text and returns them as byte ranges with a URL
 * to open. Addresses are searched first, because the number search uses their ranges to skip
 * digits inside them. Each search starts with a cheap test that can spare the regular expression,
 * and the combined list is sorted at the end.
 */
#include "scenes/conversation_view/text_links.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace qmv::scenes {

namespace {

constexpr std::size_t kFewestDigits = 7;
constexpr std::size_t kMostDigits = 15;

// The cast matters: std::isdigit is undefined for negative values, which the bytes of UTF-8
// letters can be where char is signed.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// An address ends before the punctuation that closes the sentence around it, and before a
// closing bracket that it did not open.
std::size_t addressEnd(const std::string& text, std::size_t start, std::size_t end) {
  while (end > start) {
    const char last = text[end - 1];
    const std::string_view address(text.data() + start, end - start);
    const bool unopened = last == ')' && std::count(address.begin(), address.end(), '(') <
                                             std::count(address.begin(), address.end(), ')');
    if (std::string(".,;:!?'\"").find(last) == std::string::npos && !unopened) break;
    --end;
  }
  return end;
}

// The patterns are costly, and a row is drawn each time it comes into view: a text that cannot
// hold a link is not searched.
bool mayHoldAddress(const std::string& text) {
  return text.find("://") != std::string::npos || text.find("www.") != std::string::npos ||
         text.find("WWW.") != std::string::npos;
}

bool mayHoldNumber(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), isDigit)) >=
         kFewestDigits;
}

void findAddresses(const std::string& text, std::vector<TextLink>& links) {
  if (!mayHoldAddress(text)) return;
  // Static, so the pattern is compiled once, on the first text that needs it.
  static const std::regex address(R"((https?://|www\.)[^\s<>"]+)", std::regex::icase);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), address);
       it != std::sregex_iterator(); ++it) {
    const auto start = static_cast<std::size_t>(it->position());
    const std::size_t end = addressEnd(text, start, start + it->length());
    std::string url = text.substr(start, end - start);
    if (url.rfind("www.", 0) == 0 || url.rfind("WWW.", 0) == 0) url = "https://" + url;
    links.push_back({start, end, url});
  }
}

bool inside(const std::vector<TextLink>& links, std::size_t at) {
  return std::any_of(links.begin(), links.end(),
                     [at](const TextLink& l) { return at >= l.start && at < l.end; });
}

void findNumbers(const std::string& text, std::vector<TextLink>& found) {
  if (!mayHoldNumber(text)) return;
  static const std::regex number(R"(\+?\(?\d[\d ().-]*\d)");
  // A copy of the addresses alone, since found grows inside the loop.
  const std::vector<TextLink> addresses = found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
       it != std::sregex_iterator(); ++it) {
    auto start = static_cast<std::size_t>(it->position());
    const std::size_t end = start + it->length();
    // A number that goes on into a date, a time or a word is none.
    const char before = start > 0 ? text[start - 1] : ' ';
    const char after = end < text.size() ? text[end] : ' ';
    // The colon after a number rules it out only when a digit follows, as in a time; "555-0142:
    // call" keeps its link.
    if (std::isalnum(static_cast<unsigned char>(before)) || before == '/' || before == ':' ||
        std::isalpha(static_cast<unsigned char>(after)) || after == '/' ||
        (after == ':' && end + 1 < text.size() && isDigit(text[end + 1])) ||
        inside(addresses, start)) {
      continue;
    }
    const std::string written = text.substr(start, end - start);
    std::string dialled = written[0] == '+' ? "+" : "";
    for (const char c : written) {
      if (isDigit(c)) dialled += c;
    }
    // The plus sign is dialled but not counted: "+1 (555) 010-4242" becomes "+15550104242" with 11
    // digits.
    const std::size_t digits = dialled.size() - (written[0] == '+' ? 1 : 0);
    if (digits < kFewestDigits || digits > kMostDigits) continue;
    found.push_back({start, end, "tel:" + dialled});
  }
}

}  // namespace

std::vector<TextLink> findLinks(const std::string& text) {
  std::vector<TextLink> links;
  findAddresses(text, links);
  findNumbers(text, links);
  // Numbers were appended after all addresses, so the list is not yet in text order.
  std::sort(links.begin(), links.end(),
            [](const TextLink& a, const TextLink& b) { return a.start < b.start; });
  return links;
}

}  // namespace qmv::scenes
