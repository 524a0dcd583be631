/*
 * Runs findLinks over a table of texts and compares, in order, each link's written form and its
 * URL with what the row expects. The written form is cut from the text by the link's start and
 * end, so wrong offsets fail the test as surely as a wrong URL.
 */
#include "scenes/conversation_view/text_links.h"

#include <gtest/gtest.h>

#include <vector>

namespace qmv::scenes {
namespace {

struct Case {
  const char* text;
  std::vector<std::pair<std::string, std::string>> links;  // as written, and the URL
};

TEST(TextLinks, FindsNumbersAndAddressesButNotDatesTimesOrSentenceEnds) {
  const Case cases[] = {
      {"call the office at (555) 010-4242 any weekday", {{"(555) 010-4242", "tel:5550104242"}}},
      {"Text +1 555.010.4242, or 555 010 4242.",
       {{"+1 555.010.4242", "tel:+15550104242"}, {"555 010 4242", "tel:5550104242"}}},
      {"Forms: https://portal.example.org/forms?id=12&x=(a). See www.tamsorn.org!",
       {{"https://portal.example.org/forms?id=12&x=(a)",
         "https://portal.example.org/forms?id=12&x=(a)"},
        {"www.tamsorn.org", "https://www.tamsorn.org"}}},
      {"(see http://example.org/a)", {{"http://example.org/a", "http://example.org/a"}}},
      {"On 11/14/2023 at 10:30 AM, room 12, 100% sure; code 123456", {}},
      {"id 1234567890123456 is no number", {}},
      {"https://example.org/visit/5550104242",
       {{"https://example.org/visit/5550104242", "https://example.org/visit/5550104242"}}},
      {"Sofía: 555-0104 ¡gracias!", {{"555-0104", "tel:5550104"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    std::vector<std::pair<std::string, std::string>> found;
    for (const TextLink& link : findLinks(text)) {
      // start and end count bytes, with end one past the link, as substr takes a length: in the
      // Sofía row the two-byte í shifts the number by one.
      found.emplace_back(text.substr(link.start, link.end - link.start), link.url);
    }
    EXPECT_EQ(found, c.links);
  }
}

}  // namespace
}  // namespace qmv::scenes
