/*
 * Draws the bar beside a scrolling box from two numbers, the offset and the content height, and
 * gives a box's accessible traits their two page actions. update() keeps both numbers, so that
 * setHeight() can lay the bar out again without its caller knowing them.
 */
#include "engine/scroll_hint.h"

#include <algorithm>
#include <utility>

#include "engine/color.h"
#include "engine/display_object.h"
#include "engine/shapes.h"

namespace qmv::engine {

namespace {

constexpr double kBarWidth = 4;
constexpr double kBarInset = 2;
constexpr double kShortestBar = 12;
constexpr Color kBarColor = Color::rgb255(90, 90, 98);

}  // namespace

ScrollHint::ScrollHint(Group& group, double left, double top, double width, double height)
    : bar_(group.newRect(left + width - kBarInset - kBarWidth, top, kBarWidth, height,
                         kBarWidth / 2)),
      top_(top),
      height_(height) {
  bar_->setAnchor(0, 0);
  bar_->setFillColor(kBarColor);
  bar_->setAlpha(0.8);
  bar_->setVisible(false);
}

void ScrollHint::setHeight(double height) {
  height_ = height;
  update(offset_, contentHeight_);
}

void ScrollHint::update(double offset, double contentHeight) {
  offset_ = offset;
  contentHeight_ = contentHeight;
  // Past this test travel is more than 0.5, so the division by it below is never by zero.
  scrolls_ = contentHeight > height_ + 0.5 && height_ > 0;
  bar_->setVisible(scrolls_);
  if (!scrolls_) return;
  const double room = height_ - 2 * kBarInset;
  // In a box 200 high with 800 of content, room is 196 and the bar 49 long; at offset 300, half of
  // the travel of 600, it stands 73.5 down its room.
  const double length = std::max(kShortestBar, room * height_ / contentHeight);
  const double travel = contentHeight - height_;
  const double along = std::clamp(offset / travel, 0.0, 1.0) * (room - length);
  bar_->setSize(kBarWidth, length);
  bar_->setY(top_ + kBarInset + along);
}

void speakAsScrolling(AccessibleTraits& spoken, std::function<void(int direction)> scrollPage) {
  spoken.extraActions = {AccessibleAction::ScrollUp, AccessibleAction::ScrollDown};
  spoken.onAction = [scrollPage = std::move(scrollPage)](AccessibleAction action) {
    if (action == AccessibleAction::ScrollUp) {
      scrollPage(-1);
    } else if (action == AccessibleAction::ScrollDown) {
      scrollPage(1);
    } else {
      return false;
    }
    return true;
  };
}

}  // namespace qmv::engine
