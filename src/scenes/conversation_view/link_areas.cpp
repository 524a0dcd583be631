/*
 * Lays the body out anew to get the boxes each link covers, then adds an underline and a
 * transparent tap area to the row for each box, so the body, font size and text width given must
 * be those the row was drawn with.
 */
#include "scenes/conversation_view/link_areas.h"

#include "engine/display_object.h"
#include "engine/graphics.h"
#include "engine/shapes.h"
#include "scenes/conversation_view/text_links.h"

namespace qmv::scenes {

namespace {

constexpr engine::Color kPartnerLink = engine::colors::systemBlue;
// A finger is wider than a line of text: the area reaches a little beyond the words.
constexpr double kTouchSlack = 3;

}  // namespace

void addLinkAreas(engine::Group& row, const RowBubble& bubble, const std::string& body,
                  double fontSize, bool own, engine::Graphics& graphics,
                  const std::function<void(const std::string& url)>& open) {
  // Half the text width left of the centre: centre 200 and width 240 put the text's left edge at
  // 80.
  const double left = bubble.centreX - bubble.textWidth / 2;
  const engine::TextStyle style{fontSize, false, engine::TextAlign::Left};
  for (const TextLink& link : findLinks(body)) {
    for (const engine::Bounds& box :
         graphics.rangeBoxes(body, style, bubble.textWidth, link.start, link.end)) {
      const double x = left + box.x;
      const double baseline = bubble.textTop + box.y + box.height - 1.5;
      row.newLine(x, baseline, x + box.width, baseline)
          ->setStroke(own ? engine::colors::white : kPartnerLink, 1);
      engine::Rect* area = row.newRect(x - kTouchSlack, bubble.textTop + box.y - kTouchSlack,
                                       box.width + 2 * kTouchSlack, box.height + 2 * kTouchSlack);
      area->setAnchor(0, 0);
      area->setFillColor(engine::colors::transparent);
      // Both captures are copies, as the listener outlives this call and the loop's `link`.
      area->setTapListener([open, url = link.url](const engine::TapEvent&) {
        open(url);
        return true;
      });
    }
  }
}

}  // namespace qmv::scenes
