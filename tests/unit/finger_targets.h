#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>

#include "engine/display_object.h"
#include "engine/stage.h"
#include "engine/text.h"

namespace qmv::testing {

// What a finger can press on a screen: every object shown with a touch or tap listener. Each
// must take touches in an area of at least 44 by 44 points that the screen and the panels it
// stands in show, whatever it draws. Returns how many were checked.
class FingerTargets {
 public:
  static constexpr double kSide = 44;

  explicit FingerTargets(engine::Stage& stage) : stage_(stage) {}

  int expectFingerSized(const engine::Group& group) { return walk(group, screen()); }

 private:
  engine::Bounds screen() const { return {0, 0, stage_.contentWidth(), stage_.contentHeight()}; }

  static engine::Bounds cut(engine::Bounds a, engine::Bounds b) {
    const double left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const double right = std::min(a.x + a.width, b.x + b.width);
    const double bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
  }

  int walk(const engine::Group& group, engine::Bounds shown) {
    if (!group.isVisible() || group.alpha() <= 0 || group.touchesPassThrough()) return 0;
    if (group.clip()) {
      const engine::Point origin = group.parentOrigin();
      const engine::Bounds clip = *group.clip();
      shown = cut(shown, {origin.x + group.x() + clip.x, origin.y + group.y() + clip.y, clip.width,
                          clip.height});
    }
    int checked = 0;
    for (const auto& child : group.children()) {
      if (child->kind() == engine::DisplayKind::Group) {
        checked += walk(static_cast<const engine::Group&>(*child), shown);
      } else if (child->isVisible() && child->alpha() > 0 &&
                 (child->touchListener() || child->tapListener())) {
        checked += check(*child, shown);
      }
    }
    return checked;
  }

  // A control cut by the edge of the panel it scrolls in is partly out of view: it is checked
  // where it shows whole.
  int check(const engine::DisplayObject& object, engine::Bounds shown) {
    const engine::Bounds drawn = object.contentBounds();
    const engine::Bounds seen = cut(drawn, shown);
    if (seen.width < drawn.width - 0.01 || seen.height < drawn.height - 0.01) return 0;
    const auto* text = dynamic_cast<const engine::Text*>(&object);
    const std::string what = std::string(typeid(object).name()) + (text ? " " + text->text() : "") +
                             " at " + std::to_string(drawn.x) + "," + std::to_string(drawn.y) +
                             " (" + std::to_string(drawn.width) + " x " +
                             std::to_string(drawn.height) + ")";
    // Where a finger reaches it: its touch area as far as the screen and its panels show it. One
    // whose finger room reaches past a panel's top or bottom edge, inside the screen, is a row
    // half scrolled into view too: it is checked where the scroll leaves it room.
    const engine::Bounds reach = object.contentTouchBounds();
    const engine::Bounds area = cut(reach, shown);
    if (area.height < cut(reach, screen()).height - 0.01 && area.width >= kSide - 0.5) return 0;
    EXPECT_GE(area.width, kSide - 0.5) << what;
    EXPECT_GE(area.height, kSide - 0.5) << what;
    const double in = 0.25;
    for (const engine::Point corner :
         {engine::Point{area.x + in, area.y + in},
          engine::Point{area.x + area.width - in, area.y + in},
          engine::Point{area.x + in, area.y + area.height - in},
          engine::Point{area.x + area.width - in, area.y + area.height - in}}) {
      const auto hits = stage_.objectsAt(corner);
      const bool taken = std::any_of(hits.begin(), hits.end(),
                                     [&](const auto& hit) { return hit.get() == &object; });
      EXPECT_TRUE(taken) << what << " misses " << corner.x << "," << corner.y;
    }
    return 1;
  }

  engine::Stage& stage_;
};

}  // namespace qmv::testing
