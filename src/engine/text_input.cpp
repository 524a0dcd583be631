#include "engine/text_input.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics.h"
#include "engine/loop.h"
#include "engine/stage.h"

namespace qmv::engine {

namespace {

constexpr double kPadding = 6;
// Wider than any line, so that a move to the end of a line finds its end.
constexpr double kFarRight = 1e7;
constexpr const char* kDot = "\u2022";

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::size_t codePointLength(const std::string& text, std::size_t start) {
  std::size_t end = start + 1;
  while (end < text.size() && isContinuationByte(text[end])) ++end;
  return end - start;
}

std::size_t previousCodePoint(const std::string& text, std::size_t index) {
  if (index == 0) return 0;
  std::size_t start = index - 1;
  while (start > 0 && isContinuationByte(text[start])) --start;
  return start;
}

std::size_t codePointsBefore(const std::string& text, std::size_t index) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < index && i < text.size(); ++i) count += !isContinuationByte(text[i]);
  return count;
}

// The byte offset of the code point with this number, or the end.
std::size_t offsetOfCodePoint(const std::string& text, std::size_t number) {
  std::size_t i = 0;
  for (; i < text.size() && number > 0; i += codePointLength(text, i)) --number;
  return i;
}

}  // namespace

TextInput::TextInput(Stage& stage, const TextInputOptions& options)
    : DisplayObject(stage, DisplayKind::TextInput),
      text_(options.text),
      placeholder_(options.placeholder),
      multiline_(options.multiline),
      secure_(options.secure && !options.multiline),
      fontSize_(options.fontSize),
      returnKey_(options.returnKey),
      onEdit_(options.onEdit),
      cursor_(options.text.size()) {
  setMeasuredSize(options.width, options.height);
  setPosition(options.x, options.y);
  keepCaretVisible();
  setTouchListener([this](const TouchEvent& event) {
    if (event.phase != TouchPhase::Began) return true;
    const bool focused = hasFocus();
    this->stage().setKeyboardFocus(this);
    // The first touch on an input gives it the keyboard where the caret was; a touch on a focused
    // input puts the caret where the finger is.
    if (!focused || !hasFocus()) return true;
    const Bounds box = contentBounds();
    const Point origin = textOrigin();
    std::size_t index = this->stage().graphics().caretIndexAt(
        displayText(), textStyle(), wrapWidth(),
        {event.x - box.x - origin.x, event.y - box.y - origin.y});
    if (secure_) index = offsetOfCodePoint(text_, index / std::string(kDot).size());
    setCursor(index);
    return true;
  });
}

void TextInput::setText(const std::string& text) {
  text_ = text;
  cursor_ = text_.size();
  keepCaretVisible();
  changed();
}

void TextInput::enterText(const std::string& text) {
  text_ = text;
  cursor_ = text_.size();
  edited();
}

void TextInput::setPlaceholder(const std::string& placeholder) {
  placeholder_ = placeholder;
  changed();
}

void TextInput::setTextColor(const Color& color) {
  textColor_ = color;
  changed();
}

void TextInput::setSize(double width, double height) {
  DisplayObject::setSize(width, height);
  keepCaretVisible();
}

bool TextInput::hasFocus() const { return stage().keyboardFocus() == this; }

std::string TextInput::displayText() const {
  if (!secure_) return text_;
  std::string dots;
  for (std::size_t i = 0; i < text_.size(); i += codePointLength(text_, i)) dots += kDot;
  return dots;
}

void TextInput::typeText(const std::string& utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = codePointLength(utf8, i);
    if (utf8[i] == '\n' && !multiline_) {
      pressReturn();
    } else {
      text_.insert(cursor_, utf8, i, length);
      cursor_ += length;
      edited();
    }
    i += length;
  }
}

void TextInput::backspace() {
  if (cursor_ == 0) return;
  const std::size_t start = previousCodePoint(text_, cursor_);
  text_.erase(start, cursor_ - start);
  cursor_ = start;
  edited();
}

void TextInput::deleteForward() {
  if (cursor_ >= text_.size()) return;
  text_.erase(cursor_, codePointLength(text_, cursor_));
  edited();
}

void TextInput::pressReturn() {
  if (multiline_) {
    typeText("\n");
  } else {
    report(EditPhase::Submitted);
  }
}

void TextInput::setCursor(std::size_t index) {
  index = std::min(index, text_.size());
  while (index > 0 && index < text_.size() && isContinuationByte(text_[index])) --index;
  if (index == cursor_) return;
  cursor_ = index;
  keepCaretVisible();
  changed();
}

void TextInput::moveCursor(CursorMove move) {
  if (move == CursorMove::Left) return setCursor(previousCodePoint(text_, cursor_));
  if (move == CursorMove::Right) {
    return setCursor(cursor_ < text_.size() ? cursor_ + codePointLength(text_, cursor_) : cursor_);
  }
  Graphics& graphics = stage().graphics();
  const std::string shown = displayText();
  const Bounds caret = graphics.caretBox(shown, textStyle(), wrapWidth(), displayCursor());
  const double middle = caret.y + caret.height / 2;
  Point target{caret.x, middle};
  if (move == CursorMove::Up) target.y = middle - caret.height;
  if (move == CursorMove::Down) target.y = middle + caret.height;
  if (move == CursorMove::LineStart) target.x = 0;
  if (move == CursorMove::LineEnd) target.x = kFarRight;
  // Above the first line is its start, below the last its end, as in any text box.
  if (target.y < 0) return setCursor(0);
  const double textHeight = graphics.measureText(shown, textStyle(), wrapWidth()).height;
  if (target.y > textHeight) return setCursor(text_.size());
  std::size_t index = graphics.caretIndexAt(shown, textStyle(), wrapWidth(), target);
  if (secure_) index = offsetOfCodePoint(text_, index / std::string(kDot).size());
  setCursor(index);
}

Bounds TextInput::textArea() const {
  if (multiline_) return {kPadding, kPadding / 2, width() - 2 * kPadding, height() - kPadding};
  // A field's one line is centred on all of its height; letters never reach the border's
  // half-unit stroke.
  return {kPadding, 0, width() - 2 * kPadding, height()};
}

TextStyle TextInput::textStyle() const {
  TextStyle style{fontSize_, false, TextAlign::Left};
  if (multiline_) return style;
  // A field lower than its line takes smaller letters rather than cutting them off, as a phone's
  // own fields do. Letters come in whole units, so the step is one unit.
  const double room = height();
  // Asked for on every frame and keystroke, and each answer lays a line out.
  if (fitted_ && fitted_->room == room) return fitted_->style;
  Graphics& graphics = stage().graphics();
  while (style.fontSize > 1 && graphics.measureText("Ágy", style, 0).height > room) {
    style.fontSize = std::round(style.fontSize) - 1;
  }
  fitted_ = FittedStyle{room, style};
  return style;
}

double TextInput::wrapWidth() const { return multiline_ ? std::max(1.0, textArea().width) : 0; }

Point TextInput::textOrigin() const {
  const Bounds area = textArea();
  if (multiline_) return {area.x, area.y - scroll_};
  const double line = stage().graphics().measureText(laidOutText(), textStyle(), 0).height;
  return {area.x - scroll_, (height() - line) / 2};
}

std::size_t TextInput::displayCursor() const {
  if (!secure_) return cursor_;
  return codePointsBefore(text_, cursor_) * std::string(kDot).size();
}

double TextInput::fittingHeight() const {
  if (!multiline_) return height();
  const double text =
      stage().graphics().measureText(laidOutText(), textStyle(), wrapWidth()).height;
  return text + kPadding;
}

double TextInput::heightForLines(int lines) const {
  const std::string breaks(static_cast<std::size_t>(std::max(0, lines - 1)), '\n');
  return stage().graphics().measureText(breaks, textStyle(), wrapWidth()).height + kPadding;
}

std::string TextInput::laidOutText() const { return text_.empty() ? placeholder_ : displayText(); }

void TextInput::edited() {
  keepCaretVisible();
  changed();
  report(EditPhase::Editing);
}

void TextInput::keepCaretVisible() {
  Graphics& graphics = stage().graphics();
  const std::string shown = displayText();
  const Bounds area = textArea();
  const Bounds caret = graphics.caretBox(shown, textStyle(), wrapWidth(), displayCursor());
  const Size laidOut = graphics.measureText(shown, textStyle(), wrapWidth());
  // The least move that brings the caret inside the area, and never past the text's ends. In a
  // field one unit beyond the caret keeps its stroke inside.
  const double start = multiline_ ? caret.y : caret.x;
  const double end = multiline_ ? caret.y + caret.height : caret.x + 1;
  const double room = multiline_ ? area.height : area.width;
  const double length = multiline_ ? laidOut.height : laidOut.width + 1;
  scroll_ = std::min(std::max(scroll_, end - room), start);
  scroll_ = std::clamp(scroll_, 0.0, std::max(0.0, length - room));
}

void TextInput::report(EditPhase phase) {
  if (!onEdit_) return;
  const auto onEdit = onEdit_;
  stage().loop().guard([&] { onEdit({phase, text_, this}); });
}

}  // namespace qmv::engine
