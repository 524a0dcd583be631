#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/accessibility.h"
#include "engine/display_object.h"
#include "engine/shapes.h"
#include "engine/stage.h"
#include "engine/text.h"
#include "engine/text_input.h"

namespace qmv::testing {

// Beside each screenshot of the tour: every text a reader is told of (a text of its own, a
// button's label, a row's or an alert's words, a field's text or hint) that is in sight, with the
// box it is drawn in, in the screenshot's pixels, and its size in points, so that its contrast can
// be measured from the drawn pixels alone. A text under something opaque (a panel over the list,
// an alert's shade over the screen) is out of sight.
class TextBoxes {
 public:
  explicit TextBoxes(const engine::Stage& stage) : stage_(stage) {}

  void write(const std::filesystem::path& file) const {
    nlohmann::json texts = nlohmann::json::array();
    for (const engine::Group* layer : {&stage_.root(), &stage_.overlay()}) collect(*layer, texts);
    std::ofstream(file) << nlohmann::json{
        {"pixelRatio", stage_.profile().pixelRatio},
        {"texts", texts}}.dump(1);
  }

 private:
  void collect(const engine::Group& group, nlohmann::json& out) const {
    // Ink is strokes, not words.
    if (group.keepsPainting()) return;
    for (const auto& child : group.children()) {
      if (!child->isVisible() || child->alpha() <= 0) continue;
      if (child->kind() == engine::DisplayKind::Group) {
        collect(static_cast<const engine::Group&>(*child), out);
      } else if (child->kind() == engine::DisplayKind::Text) {
        const auto& text = static_cast<const engine::Text&>(*child);
        add(text, text.text(), text.style().fontSize, text.style().bold, out);
      } else if (child->kind() == engine::DisplayKind::TextInput) {
        const auto& input = static_cast<const engine::TextInput&>(*child);
        add(input, input.displayText().empty() ? input.placeholder() : input.displayText(),
            input.fontSize(), false, out);
      }
    }
  }

  void add(const engine::DisplayObject& object, const std::string& words, double points, bool bold,
           nlohmann::json& out) const {
    if (words.find_first_not_of(" \t\r\n") == std::string::npos) return;
    const engine::Bounds box = engine::describe(object).rect;
    const double ratio = stage_.profile().pixelRatio;
    // Whole pixels inside the box and the screen: the edge pixels are shared with what lies
    // around it.
    const int left = static_cast<int>(std::ceil(std::max(box.x, 0.0) * ratio));
    const int top = static_cast<int>(std::ceil(std::max(box.y, 0.0) * ratio));
    const int right =
        static_cast<int>(std::floor(std::min(box.x + box.width, stage_.contentWidth()) * ratio));
    const int bottom =
        static_cast<int>(std::floor(std::min(box.y + box.height, stage_.contentHeight()) * ratio));
    if (right <= left || bottom <= top) return;
    if (covered(object, {(left + right) / (2 * ratio), (top + bottom) / (2 * ratio)})) return;
    out.push_back({{"text", words},
                   {"box", {left, top, right - left, bottom - top}},
                   {"points", points},
                   {"bold", bold},
                   {"disabled", labelsDisabled(object)}});
  }

  // Whether the text is the label of a control that says it is disabled (Log In while the fields
  // are short): an inactive control, which needs no contrast.
  static bool labelsDisabled(const engine::DisplayObject& object) {
    const engine::Group* group = object.parent();
    if (!group) return false;
    const engine::Bounds own = object.contentBounds();
    const engine::Point middle{own.x + own.width / 2, own.y + own.height / 2};
    for (const auto& sibling : group->children()) {
      const engine::AccessibleTraits* traits = sibling->accessibleTraits();
      if (sibling.get() != &object && traits && traits->disabled &&
          sibling->contentBounds().contains(middle)) {
        return true;
      }
    }
    return false;
  }

  // Whether something lies over the object at the point: a picture or a rectangle that is mostly
  // opaque, or a shade that takes the touches meant for what is under it.
  bool covered(const engine::DisplayObject& object, engine::Point point) const {
    for (const auto& above : stage_.objectsAt(point)) {
      if (above.get() == &object) return false;
      if (above->alpha() < kOpaque) continue;
      if (above->kind() == engine::DisplayKind::Image) return true;
      if (above->kind() != engine::DisplayKind::Rect) continue;
      const double fill = static_cast<const engine::Rect&>(*above).fillColor().a;
      if (fill >= kOpaque || (fill > 0 && above->touchListener())) return true;
    }
    return true;  // not where it is drawn: off the screen
  }

  static constexpr double kOpaque = 0.5;
  const engine::Stage& stage_;
};

}  // namespace qmv::testing
