#include "scenes/conversation_view/partner_title.h"

#include "core/record_fields.h"
#include "engine/display_object.h"
#include "engine/text.h"
#include "scenes/conversation_view/conversation_layout.h"

namespace qmv::scenes {

namespace {

constexpr double kGap = 8;
// Centred on the screen while that leaves the title this share of its width; with larger
// letters the back button takes more, and the title is centred in the room right of it.
constexpr double kLeastCentredShare = 0.45;
constexpr double kSmallestLetters = 9;
constexpr engine::Color kChildrenInk = engine::Color::rgb255(100, 100, 110);

}  // namespace

PartnerTitle::PartnerTitle(engine::Group& bar, const ConversationLayout& layout, double backRight)
    : centreX_(layout.width / 2),
      width_(layout.width - 2 * (backRight + kGap)),
      barTop_(layout.statusBarHeight),
      barHeight_(layout.topBarHeight()) {
  if (width_ < kLeastCentredShare * layout.width) {
    width_ = layout.width - backRight - 2 * kGap;
    centreX_ = backRight + kGap + width_ / 2;
  }
  engine::TextOptions title;
  title.style = {barHeight_ * 0.36, true, engine::TextAlign::Center};
  name_ = bar.newText(title);
  title.style = {barHeight_ * 0.26, false, engine::TextAlign::Center};
  title.color = kChildrenInk;
  children_ = bar.newText(title);
}

void PartnerTitle::show(const app::BubbleMessagesParams& params) {
  std::string kids;
  for (const auto& child : params.viewChildren) kids += (kids.empty() ? "" : ", ") + child;
  name_->setText(params.viewName);
  children_->setText(kids);
  fit(*name_, barHeight_ * 0.36);
  fit(*children_, barHeight_ * 0.26);
  const bool two = !kids.empty();
  name_->setPosition(centreX_, barTop_ + barHeight_ * (two ? 0.36 : 0.5));
  children_->setPosition(centreX_, barTop_ + barHeight_ * 0.76);
  children_->setVisible(two);
}

void PartnerTitle::fit(engine::Text& text, double largest) const {
  engine::TextStyle style = text.style();
  style.fontSize = largest;
  text.setStyle(style);
  while (text.width() > width_ && style.fontSize > kSmallestLetters) {
    style.fontSize -= 1;
    text.setStyle(style);
  }
  // Still too long at the smallest letters: its end gives way to an ellipsis.
  std::string shown = text.text();
  while (text.width() > width_ && !shown.empty()) {
    std::size_t end = shown.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(shown[end]) & 0xC0) == 0x80) --end;
    shown.resize(end);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    text.setText(shown + "…");
  }
}

}  // namespace qmv::scenes
