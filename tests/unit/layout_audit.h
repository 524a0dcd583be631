#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/display_object.h"
#include "engine/stage.h"
#include "engine/text.h"
#include "engine/text_input.h"

namespace qmv::testing {

// What a person would call a broken layout, read off the display tree of one layer: a text cut
// by the box it stands on (a bubble, a button, a row, a panel, the screen), two texts over each
// other, a field whose letters had to shrink to fit, a button's label smaller than the reader's
// size makes its plain letters. A text cut only by a scrolling list's edge is a row half scrolled
// into view, which is no fault.
class LayoutAudit {
 public:
  // `plainSizes`: the letters of each text as the same screen draws it at the plain size.
  LayoutAudit(const engine::Stage& stage, std::set<const engine::Group*> scrolling,
              std::map<std::string, double> plainSizes = {})
      : stage_(stage), scrolling_(std::move(scrolling)), plainSizes_(std::move(plainSizes)) {}

  // Every fault under the group, one line each; empty when there is none.
  std::vector<std::string> faults(const engine::Group& layer) {
    walk(layer, std::nullopt, false);
    for (const Item& text : texts_) checkText(text);
    for (const Label& label : labels_) checkLabelSize(label);
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      for (std::size_t j = i + 1; j < texts_.size(); ++j) checkOverlap(texts_[i], texts_[j]);
    }
    return faults_;
  }

 private:
  struct Label {
    std::string text;
    double fontSize = 0;
  };
  struct Item {
    std::string name;
    engine::Bounds ink;                  // content coordinates
    std::vector<engine::Bounds> lines;   // its letters' lines, in content coordinates
    std::optional<engine::Bounds> clip;  // the groups' clips above it, together
    bool clipScrolls = false;            // the nearest clip is a scrolling list's
    std::size_t painted = 0;             // the shapes painted before it
  };

  static std::optional<engine::Bounds> intersect(const engine::Bounds& a, const engine::Bounds& b) {
    const double left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const double right = std::min(a.x + a.width, b.x + b.width);
    const double bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return std::nullopt;
    return engine::Bounds{left, top, right - left, bottom - top};
  }
  static bool inside(const engine::Bounds& inner, const engine::Bounds& outer) {
    constexpr double kSlack = 1;
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
  }
  static std::string describe(const engine::Bounds& b) {
    std::ostringstream out;
    out << "(" << b.x << "," << b.y << " " << b.width << "x" << b.height << ")";
    return out.str();
  }

  // A text's letters, line by line, where its layout puts them: empty lines and the room a wrap
  // width leaves beside the letters are no part of it.
  std::vector<engine::Bounds> linesOf(const engine::Text& text) const {
    const engine::Bounds box = text.contentBounds();
    std::vector<engine::Bounds> lines;
    for (engine::Bounds line : stage_.graphics().rangeBoxes(
             text.text(), text.style(), text.wrapWidth(), 0, text.text().size())) {
      // A blank line's box holds no more than its line break.
      if (line.width < 0.4 * text.style().fontSize) continue;
      line.x += box.x;
      line.y += box.y;
      lines.push_back(line);
    }
    return lines;
  }
  static std::optional<engine::Bounds> unite(const std::vector<engine::Bounds>& boxes) {
    if (boxes.empty()) return std::nullopt;
    engine::Bounds all = boxes.front();
    for (const engine::Bounds& b : boxes) {
      const double right = std::max(all.x + all.width, b.x + b.width);
      const double bottom = std::max(all.y + all.height, b.y + b.height);
      all.x = std::min(all.x, b.x);
      all.y = std::min(all.y, b.y);
      all.width = right - all.x;
      all.height = bottom - all.y;
    }
    return all;
  }

  void walk(const engine::Group& group, std::optional<engine::Bounds> clip, bool clipScrolls) {
    std::vector<engine::Bounds> buttons;
    for (const auto& child : group.children()) {
      if (!child->isVisible() || child->alpha() <= 0) continue;
      if (const auto* inner = dynamic_cast<const engine::Group*>(child.get())) {
        std::optional<engine::Bounds> innerClip = clip;
        bool scrolls = clipScrolls;
        if (inner->clip()) {
          const engine::Point origin = inner->parentOrigin();
          engine::Bounds own = *inner->clip();
          own.x += origin.x + inner->x();
          own.y += origin.y + inner->y();
          innerClip = clip ? intersect(*clip, own) : own;
          if (!innerClip) continue;  // nothing of it shows
          scrolls = scrolling_.count(inner) > 0;
        }
        walk(*inner, innerClip, scrolls);
      } else if (const auto* text = dynamic_cast<const engine::Text*>(child.get())) {
        checkWords(*text);
        const auto lines = linesOf(*text);
        if (const auto ink = unite(lines)) {
          texts_.push_back({"\"" + text->text().substr(0, 40) + "\"", *ink, lines, clip,
                            clipScrolls, shapes_.size()});
          const engine::Point middle{ink->x + ink->width / 2, ink->y + ink->height / 2};
          if (std::any_of(buttons.begin(), buttons.end(),
                          [&](const engine::Bounds& b) { return b.contains(middle); })) {
            labels_.push_back({text->text(), text->style().fontSize});
          }
        }
      } else if (const auto* input = dynamic_cast<const engine::TextInput*>(child.get())) {
        const Item field{"field " + input->placeholder(),
                         input->contentBounds(),
                         {input->contentBounds()},
                         clip,
                         clipScrolls,
                         shapes_.size()};
        texts_.push_back(field);
        if (!input->isMultiline() && input->textStyle().fontSize < input->fontSize()) {
          faults_.push_back(field.name + ": its letters shrank to fit its height");
        }
      } else {
        shapes_.push_back({child->contentBounds(), clip});
        // A label is drawn over its button, beside it in the group.
        if (child->tapListener() || child->touchListener()) {
          buttons.push_back(child->contentBounds());
        }
      }
    }
  }

  // A label squeezed to fit its button reads smaller than the size the reader chose.
  void checkLabelSize(const Label& label) {
    const auto plain = plainSizes_.find(label.text);
    if (plain == plainSizes_.end()) return;
    const double asked = plain->second * stage_.textScale();
    if (label.fontSize < 0.99 * asked) {
      faults_.push_back("label \"" + label.text + "\" is drawn at " +
                        std::to_string(label.fontSize) + " where the size asks " +
                        std::to_string(asked));
    }
  }

  // A wrapped text breaks between words; a word wider than the wrap width is cut in two.
  void checkWords(const engine::Text& text) {
    if (text.wrapWidth() <= 0) return;
    std::string word;
    const auto check = [&] {
      if (!word.empty() &&
          stage_.graphics().measureText(word, text.style(), 0).width > text.wrapWidth() + 0.5) {
        faults_.push_back("\"" + word + "\" of \"" + text.text().substr(0, 40) +
                          "\" is wider than its line");
      }
      word.clear();
    };
    // Lines may break after a space, a hyphen or a slash.
    for (const char c : text.text()) {
      if (c == ' ' || c == '\n' || c == '\r') {
        check();
      } else {
        word += c;
        if (c == '-' || c == '/') check();
      }
    }
    check();
  }

  std::optional<engine::Bounds> shown(const Item& item) const {
    return item.clip ? intersect(item.ink, *item.clip) : item.ink;
  }
  engine::Bounds screen() const { return {0, 0, stage_.contentWidth(), stage_.contentHeight()}; }

  void checkText(const Item& text) {
    const auto visible = shown(text);
    if (!visible) return;  // scrolled out of view
    const engine::Bounds screen{0, 0, stage_.contentWidth(), stage_.contentHeight()};
    if (!intersect(*visible, screen)) return;  // a panel waiting outside the screen's edge
    if (!inside(*visible, screen)) {
      faults_.push_back(text.name + " " + describe(text.ink) + " leaves the screen");
    }
    if (text.clip && !text.clipScrolls && !inside(text.ink, *text.clip)) {
      faults_.push_back(text.name + " " + describe(text.ink) + " is cut by its panel " +
                        describe(*text.clip));
    }
    // The box it stands on: the topmost shape painted before it under its middle. Shapes as
    // large as most of the screen are backgrounds, which hold everything.
    const engine::Point middle{text.ink.x + text.ink.width / 2, text.ink.y + text.ink.height / 2};
    const double screenArea = screen.width * screen.height;
    for (std::size_t i = text.painted; i-- > 0;) {
      const Shape& shape = shapes_[i];
      if (shape.box.width * shape.box.height > 0.5 * screenArea) continue;
      if (!shape.box.contains(middle)) continue;
      const auto shapeShown = shape.clip ? intersect(shape.box, *shape.clip) : shape.box;
      if (!shapeShown) continue;
      if (!inside(*visible, shape.box)) {
        faults_.push_back(text.name + " " + describe(text.ink) + " spills out of its box " +
                          describe(shape.box));
      }
      break;
    }
  }

  void checkOverlap(const Item& a, const Item& b) {
    for (const engine::Bounds& lineA : a.lines) {
      for (const engine::Bounds& lineB : b.lines) {
        const auto shownA = intersect(a.clip ? *a.clip : screen(), lineA);
        const auto shownB = intersect(b.clip ? *b.clip : screen(), lineB);
        if (!shownA || !shownB) continue;
        // Line boxes of texts stacked edge to edge may share a hair.
        const auto both = intersect(*shownA, *shownB);
        if (both && both->width > 1 && both->height > 1) {
          faults_.push_back(a.name + " " + describe(lineA) + " overlaps " + b.name + " " +
                            describe(lineB));
          return;
        }
      }
    }
  }

  struct Shape {
    engine::Bounds box;
    std::optional<engine::Bounds> clip;
  };

  const engine::Stage& stage_;
  std::set<const engine::Group*> scrolling_;
  std::map<std::string, double> plainSizes_;
  std::vector<Item> texts_;
  std::vector<Label> labels_;
  std::vector<Shape> shapes_;
  std::vector<std::string> faults_;
};

}  // namespace qmv::testing
