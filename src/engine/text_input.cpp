#include "engine/text_input.h"

#include "engine/loop.h"
#include "engine/stage.h"

namespace qmv::engine {

namespace {

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::size_t codePointLength(const std::string& text, std::size_t start) {
  std::size_t end = start + 1;
  while (end < text.size() && isContinuationByte(text[end])) ++end;
  return end - start;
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
      onEdit_(options.onEdit) {
  setMeasuredSize(options.width, options.height);
  setPosition(options.x, options.y);
  setTouchListener([this](const TouchEvent& event) {
    if (event.phase == TouchPhase::Began) this->stage().setKeyboardFocus(this);
    return true;
  });
}

void TextInput::setText(const std::string& text) {
  text_ = text;
  changed();
}

void TextInput::setPlaceholder(const std::string& placeholder) {
  placeholder_ = placeholder;
  changed();
}

void TextInput::setTextColor(const Color& color) {
  textColor_ = color;
  changed();
}

bool TextInput::hasFocus() const { return stage().keyboardFocus() == this; }

std::string TextInput::displayText() const {
  if (!secure_) return text_;
  std::string dots;
  for (std::size_t i = 0; i < text_.size(); i += codePointLength(text_, i)) dots += "\u2022";
  return dots;
}

void TextInput::typeText(const std::string& utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = codePointLength(utf8, i);
    if (utf8[i] == '\n') {
      pressReturn();
    } else {
      text_ += utf8.substr(i, length);
      changed();
      report(EditPhase::Editing);
    }
    i += length;
  }
}

void TextInput::backspace() {
  if (text_.empty()) return;
  std::size_t start = text_.size() - 1;
  while (start > 0 && isContinuationByte(text_[start])) --start;
  text_.erase(start);
  changed();
  report(EditPhase::Editing);
}

void TextInput::pressReturn() {
  if (multiline_) {
    text_ += "\n";
    changed();
    report(EditPhase::Editing);
  } else {
    report(EditPhase::Submitted);
  }
}

void TextInput::report(EditPhase phase) {
  if (!onEdit_) return;
  const auto onEdit = onEdit_;
  stage().loop().guard([&] { onEdit({phase, text_, this}); });
}

}  // namespace qmv::engine
