#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "engine/color.h"
#include "engine/display_object.h"
#include "engine/geometry.h"
#include "engine/text.h"

namespace qmv::engine {

class TextInput;

enum class EditPhase { Began, Editing, Ended, Submitted };
enum class ReturnKey { Default, Done, Next, Send, Go, Search };
enum class CursorMove { Left, Right, Up, Down, LineStart, LineEnd };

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
// takes the focus and puts the caret where it landed; the window routes key presses to the
// focused input, and tests type directly. Typing goes in at the caret, and the text scrolls
// inside the input so that the caret always shows: sideways in a field, up and down in a box.
class TextInput : public DisplayObject {
 public:
  TextInput(Stage& stage, const TextInputOptions& options);

  const std::string& text() const { return text_; }
  // Setting the text from the app is not an edit: no event is sent. The caret goes to the end.
  void setText(const std::string& text);
  // Replaces the whole text as typing would: one edit, the caret at the end. A screen reader's
  // "set text" comes this way, so the screen hears it as it hears the keyboard.
  void enterText(const std::string& text);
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
  void setSize(double width, double height) override;

  // Keyboard input. Each typed character is one edit; a line break in a field submits.
  void typeText(const std::string& utf8);
  void backspace();
  void deleteForward();
  void pressReturn();

  // The caret, as a byte offset into the text; it always stands between two characters.
  std::size_t cursor() const { return cursor_; }
  void setCursor(std::size_t index);
  void moveCursor(CursorMove move);

  // How the text is laid out, in the input's own coordinates from its top-left corner: the area
  // it shows in (inside the border and padding), the style and wrap width (0: one line), and
  // where the laid-out text's top-left stands once scrolled to show the caret.
  Bounds textArea() const;
  TextStyle textStyle() const;
  double wrapWidth() const;
  Point textOrigin() const;
  // The caret in the laid-out text: a byte offset into displayText().
  std::size_t displayCursor() const;
  // The height that shows the whole text of a box without scrolling; a field's one line.
  double fittingHeight() const;
  // The height of a box that shows this many lines at once.
  double heightForLines(int lines) const;

 private:
  friend class Stage;
  void report(EditPhase phase);
  void edited();
  void keepCaretVisible();
  // What the layout holds: the shown text, or the placeholder while there is none.
  std::string laidOutText() const;

  std::string text_;
  std::string placeholder_;
  bool multiline_;
  bool secure_;
  double fontSize_;
  ReturnKey returnKey_;
  Color textColor_ = colors::black;
  std::function<void(const EditEvent&)> onEdit_;
  std::size_t cursor_ = 0;
  double scroll_ = 0;  // how far the text is moved: left in a field, up in a box
  // A field's letters, as fitted to the height they were fitted to.
  struct FittedStyle {
    double room;
    TextStyle style;
  };
  mutable std::optional<FittedStyle> fitted_;
};

}  // namespace qmv::engine
