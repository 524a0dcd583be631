#pragma once

#include <memory>
#include <string>

#include "engine/color.h"
#include "engine/display_object.h"
#include "engine/geometry.h"

namespace qmv::engine {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  double fontSize = 14;
  bool bold = false;
  TextAlign align = TextAlign::Left;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextOptions {
  std::string text;
  double x = 0;
  double y = 0;
  double width = 0;  // 0: one line as wide as the text; otherwise words wrap at this width
  TextStyle style;
  Color color = colors::black;
};

// A text laid out by the drawing system, kept so that drawing it needs no second layout.
class TextLayout {
 public:
  virtual ~TextLayout() = default;
  virtual Size size() const = 0;
};

// Text in the system font. It is laid out when it is made or changed, so a screen can stack
// texts one under the other right away, and every frame draws that same layout.
class Text : public DisplayObject {
 public:
  Text(Stage& stage, const TextOptions& options);

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  const TextStyle& style() const { return style_; }
  void setStyle(const TextStyle& style);
  double wrapWidth() const { return wrapWidth_; }
  const Color& color() const { return color_; }
  void setColor(const Color& color);
  // Only the width counts: it becomes the wrap width, and the height follows from the text.
  void setSize(double width, double height) override;
  const TextLayout& layout() const { return *layout_; }

 private:
  void measure();

  std::string text_;
  TextStyle style_;
  double wrapWidth_;
  Color color_;
  std::unique_ptr<const TextLayout> layout_;
};

}  // namespace qmv::engine
