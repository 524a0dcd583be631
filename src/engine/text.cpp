/*
 * Keeps a text's layout and measured size in step with its string, style and wrap width by laying
 * it out again in measure(); colour is not part of the layout.
 */
#include "engine/text.h"

#include "engine/graphics.h"
#include "engine/stage.h"

namespace qmv::engine {

Text::Text(Stage& stage, const TextOptions& options)
    : DisplayObject(stage, DisplayKind::Text),
      text_(options.text),
      style_(options.style),
      wrapWidth_(options.width),
      color_(options.color) {
  setPosition(options.x, options.y);
  measure();
}

void Text::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  measure();
}

void Text::setStyle(const TextStyle& style) {
  style_ = style;
  measure();
}

void Text::setColor(const Color& color) {
  color_ = color;
  changed();
}

void Text::setSize(double width, double) {
  wrapWidth_ = width;
  measure();
}

void Text::measure() {
  layout_ = stage().graphics().layoutText(text_, style_, wrapWidth_);
  const Size size = layout_->size();
  // A wrapped text keeps its full wrap width: at 200, a longest line of 150 still measures 200.
  setMeasuredSize(wrapWidth_ > 0 ? wrapWidth_ : size.width, size.height);
}

}  // namespace qmv::engine
