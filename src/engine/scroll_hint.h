#pragma once

#include <functional>

#include "engine/accessibility.h"

namespace qmv::engine {

class Group;
class Rect;

// The bar at the right edge of a box whose content is longer than the box, as a phone shows it:
// its length the share of the content in view, its place how far down the view is. It tells the
// eye that more is below, where the box's edge would otherwise cut a line with nothing to say so;
// while everything fits it is hidden.
class ScrollHint {
 public:
  // `box`: the box in the group's coordinates; the bar stands inside its right edge.
  ScrollHint(Group& group, double left, double top, double width, double height);

  void update(double offset, double contentHeight);
  void setHeight(double height);
  bool scrolls() const { return scrolls_; }
  const Rect& bar() const { return *bar_; }

 private:
  Rect* bar_;
  double top_;
  double height_;
  double offset_ = 0;
  double contentHeight_ = 0;
  bool scrolls_ = false;
};

// What a reader can do with a box that scrolls: ScrollUp and ScrollDown, which `scrollPage` carries
// out a page up (-1) or down (+1).
void speakAsScrolling(AccessibleTraits& spoken, std::function<void(int direction)> scrollPage);

}  // namespace qmv::engine
