/*
 * Works out two positions for a clipped group, one just outside its edge and one flush against it,
 * and moves the group between them. The constructor fixes both positions from the content size and
 * the options and parks the group outside. Showing and hiding then differ only in the target,
 * speed and easing they give to one shared slide.
 */
#include "app/panel.h"

#include "engine/display_object.h"
#include "engine/transitions.h"

namespace qmv::app {

Panel::Panel(engine::Group& parent, engine::Transitions& transitions, double contentWidth,
             double contentHeight, PanelOptions options)
    : transitions_(transitions), group_(parent.newGroup()), options_(std::move(options)) {
  const bool vertical = options_.location == "top" || options_.location == "bottom";
  // With a content of 320 by 480, a bottom panel without sizes is 320 by 120: it waits at y = 480
  // and rests at y = 360.
  width_ = options_.width.value_or(vertical ? contentWidth : contentWidth / 4);
  height_ = options_.height.value_or(vertical ? contentHeight / 4 : contentHeight);
  group_->setClip(engine::Bounds{0, 0, width_, height_});

  // The group's origin is its top-left corner; centre it along the edge it slides from.
  const double centredX = (contentWidth - width_) / 2;
  const double centredY = (contentHeight - height_) / 2;
  if (options_.location == "bottom") {
    outX_ = inX_ = centredX;
    outY_ = contentHeight;
    inY_ = contentHeight - height_;
  } else if (options_.location == "left") {
    outY_ = inY_ = centredY;
    outX_ = -width_;
    inX_ = 0;
  } else if (options_.location == "right") {
    outY_ = inY_ = centredY;
    outX_ = contentWidth;
    inX_ = contentWidth - width_;
  } else {
    // Also taken for a location that is none of the four words, which then acts as "top".
    outX_ = inX_ = centredX;
    outY_ = -height_;
    inY_ = 0;
  }
  group_->setPosition(outX_, outY_);
}

void Panel::show() { slideTo(inX_, inY_, options_.speed, options_.inEasing); }

void Panel::hide(std::function<void()> onHidden) {
  slideTo(outX_, outY_, options_.speed, options_.outEasing, std::move(onHidden));
}

void Panel::hideAtOnce() { slideTo(outX_, outY_, 0, options_.outEasing); }

void Panel::slideTo(double x, double y, std::int64_t speed, engine::Easing easing,
                    std::function<void()> onDone) {
  // Without this an earlier slide would keep pulling the group towards its old target.
  transitions_.cancelAll(*group_);
  if (speed <= 0) {
    // No transition is made here, so `onDone` runs before the call returns.
    group_->setPosition(x, y);
    if (onDone) onDone();
    return;
  }
  engine::TransitionOptions move;
  move.x = x;
  move.y = y;
  move.time = speed;
  move.easing = easing;
  move.onComplete = std::move(onDone);
  transitions_.to(*group_, std::move(move));
}

}  // namespace qmv::app
