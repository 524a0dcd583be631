#pragma once

#include <string>
#include <vector>

#include "engine/display_object.h"
#include "engine/image.h"
#include "engine/stage.h"
#include "engine/text.h"
#include "scenes/signature/signature_scene.h"

namespace qmv::testing {

// Moves a finger over the signature screen as a parent would.
class SignatureDriver {
 public:
  explicit SignatureDriver(engine::Stage& stage) : stage_(stage) {}

  static engine::Point centreOf(const engine::DisplayObject& object) {
    const engine::Bounds b = object.contentBounds();
    return {b.x + b.width / 2, b.y + b.height / 2};
  }
  void tap(const engine::DisplayObject& object) {
    const engine::Point at = centreOf(object);
    stage_.touch(engine::TouchPhase::Began, at.x, at.y);
    stage_.touch(engine::TouchPhase::Ended, at.x, at.y);
  }
  // Two zigzag strokes across the canvas, in samples a finger's step apart. Returns a point that
  // the ink covers.
  engine::Point sign(const scenes::SignatureScene& screen) {
    const engine::Point c = centreOf(screen.canvas().group());
    const std::vector<std::vector<engine::Point>> strokes = {
        {{c.x - 100, c.y + 10}, {c.x - 80, c.y - 30}, {c.x - 60, c.y + 20}, {c.x - 40, c.y - 20}},
        {{c.x - 10, c.y - 20}, {c.x + 20, c.y + 25}, {c.x + 50, c.y - 25}, {c.x + 90, c.y + 15}}};
    for (const auto& stroke : strokes) {
      stage_.touch(engine::TouchPhase::Began, stroke[0].x, stroke[0].y);
      for (std::size_t i = 1; i < stroke.size(); ++i) {
        for (int step = 1; step <= kSamplesPerLeg; ++step) {
          const double t = static_cast<double>(step) / kSamplesPerLeg;
          stage_.touch(engine::TouchPhase::Moved,
                       stroke[i - 1].x + (stroke[i].x - stroke[i - 1].x) * t,
                       stroke[i - 1].y + (stroke[i].y - stroke[i - 1].y) * t);
        }
      }
      stage_.touch(engine::TouchPhase::Ended, stroke.back().x, stroke.back().y);
    }
    return strokes[1][1];
  }
  // Checks the box of a holiday plan answer: 0 keeps the schedule, 1 pre-emptive visits are
  // booked, 2 does not know.
  void choose(const scenes::SignatureScene& screen, std::size_t answer) {
    tap(screen.questions()->allSwitches().at(answer).box->image());
  }
  void pressOk(const scenes::SignatureScene& screen) { tap(screen.saveButton()); }

  // The first visible text on the stage that holds the part.
  const engine::Text* findText(const std::string& part) const {
    return findIn(stage_.root(), part);
  }

 private:
  static constexpr int kSamplesPerLeg = 8;

  static const engine::Text* findIn(const engine::Group& group, const std::string& part) {
    if (!group.isVisible()) return nullptr;
    for (const auto& child : group.children()) {
      if (!child->isVisible()) continue;
      if (child->kind() == engine::DisplayKind::Text) {
        const auto& text = static_cast<const engine::Text&>(*child);
        if (text.text().find(part) != std::string::npos) return &text;
      } else if (child->kind() == engine::DisplayKind::Group) {
        if (const auto* found = findIn(static_cast<const engine::Group&>(*child), part)) {
          return found;
        }
      }
    }
    return nullptr;
  }

  engine::Stage& stage_;
};

}  // namespace qmv::testing
