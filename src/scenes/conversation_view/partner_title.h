#pragma once

#include "app/scene_params.h"

namespace qmv::engine {
class Group;
class Text;
}  // namespace qmv::engine

namespace qmv::scenes {

struct ConversationLayout;

// The conversation's top bar names the person on the other side and, for a parent's therapist,
// the children the therapist sees, between the back button and the bar's right end.
class PartnerTitle {
 public:
  // `backRight`: where the back button ends; the title keeps as far from the right end.
  PartnerTitle(engine::Group& bar, const ConversationLayout& layout, double backRight);

  // From the list's hand-off: `viewName`, the row's title, and `viewChildren`.
  void show(const app::BubbleMessagesParams& params);
  const engine::Text& name() const { return *name_; }
  const engine::Text& children() const { return *children_; }

 private:
  // One line each: a long name takes smaller letters rather than a second line.
  void fit(engine::Text& text, double largest) const;

  double centreX_;
  double width_;
  double barTop_;
  double barHeight_;
  engine::Text* name_;
  engine::Text* children_;
};

}  // namespace qmv::scenes
