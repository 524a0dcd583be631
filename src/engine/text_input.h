#pragma once

#include <functional>
#include <string>

#include "engine/color.h"
#include "engine/display_object.h"

namespace qmv::engine {

class TextInput;

enum class EditPhase { Began, Editing, Ended, Submitted };
enum class ReturnKey { Default, Done, Next, Send, Go, Search };

struct EditEvent {
  EditPhase phase = EditPhase::Editing;
  std::string text;  // the whole text after the change
  TextInput* target = nullptr;
};

struct TextInputOptions {
  double x = 0;
  double y = 0;
  double width = 200;
  double height = 30;
  bool multiline = false;  // a text box: return starts a new line instead of submitting
  bool secure = false;     // shows a dot for every character, for passwords
  std::string text;
  std::string placeholder;
  double fontSize = 16;
  ReturnKey returnKey = ReturnKey::Done;
  std::function<void(const EditEvent&)> onEdit;
};

// A text field or text box that takes the keyboard while it has the keyboard focus. A touch on it
// takes the focus; the window routes key presses to the focused input, and tests type directly.
class TextInput : public DisplayObject {
 public:
  TextInput(Stage& stage, const TextInputOptions& options);

  const std::string& text() const { return text_; }
  // Setting the text from the app is not an edit: no event is sent.
  void setText(const std::string& text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& placeholder);
  bool isMultiline() const { return multiline_; }
  bool isSecure() const { return secure_; }
  double fontSize() const { return fontSize_; }
  ReturnKey returnKey() const { return returnKey_; }
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  void setOnEdit(std::function<void(const EditEvent&)> onEdit) { onEdit_ = std::move(onEdit); }
  bool hasFocus() const;
  // What is drawn: the text, or as many dots as it has characters when secure.
  std::string displayText() const;

  // Keyboard input. Each typed character is one edit; a line break in a field submits.
  void typeText(const std::string& utf8);
  void backspace();
  void pressReturn();

 private:
  friend class Stage;
  void report(EditPhase phase);

  std::string text_;
  std::string placeholder_;
  bool multiline_;
  bool secure_;
  double fontSize_;
  ReturnKey returnKey_;
  Color textColor_ = colors::black;
  std::function<void(const EditEvent&)> onEdit_;
};

}  // namespace qmv::engine
