/*
 * Draws a still ring of dots above a touch catcher the size of the stage. The view is built afresh
 * at each switch on and removed at switch off, and the pointer to it doubles as the on/off state.
 */
#include "engine/activity_indicator.h"

#include <cmath>
#include <numbers>

#include "engine/shapes.h"
#include "engine/stage.h"

namespace qmv::engine {

namespace {

constexpr int kSpokes = 12;
constexpr double kBoxSize = 80;
constexpr double kRingRadius = 18;

}  // namespace

ActivityIndicator::ActivityIndicator(Stage& stage) : stage_(stage) {}

void ActivityIndicator::setOn(bool on) {
  if (on == isOn()) {
    // A repeated on only lifts the view above what the overlay gained since; the name is not asked
    // again.
    if (on) view_->toFront();
    return;
  }
  if (!on) {
    view_->removeSelf();
    view_ = nullptr;
    return;
  }
  const double width = stage_.contentWidth();
  const double height = stage_.contentHeight();
  view_ = stage_.overlay().newGroup();
  view_->accessible().role = AccessibleRole::BusyIndicator;
  if (name_) view_->accessible().name = name_();
  Rect* catcher = view_->newRect(width / 2, height / 2, width, height);
  catcher->setFillColor(colors::transparent);
  catcher->setTouchListener([](const TouchEvent&) { return true; });
  view_->newRect(width / 2, height / 2, kBoxSize, kBoxSize, 10)->setFillColor({0, 0, 0, 0.6});
  for (int i = 0; i < kSpokes; ++i) {
    // Dot 0 is at the top and the rest run clockwise: dot 3, at a quarter turn, lies 18 to the
    // right of the centre.
    const double angle = 2 * std::numbers::pi * i / kSpokes;
    Circle* dot = view_->newCircle(width / 2 + kRingRadius * std::sin(angle),
                                   height / 2 - kRingRadius * std::cos(angle), 3);
    dot->setFillColor({1, 1, 1, 0.25 + 0.75 * i / (kSpokes - 1)});
  }
}

}  // namespace qmv::engine
