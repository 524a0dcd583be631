#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/panel.h"
#include "core/language.h"
#include "engine/loop.h"
#include "scenes/conversation_view/conversation_layout.h"

namespace qmv::engine {
class Image;
class Platform;
class Text;
class TableView;
class TextInput;
struct EditEvent;
struct TouchEvent;
}  // namespace qmv::engine

namespace qmv::scenes {

// The input panel at the foot of a conversation: a one-line field at rest, the text box in its
// place while editing, and the send button. Whether a press sends anything is decided when the
// finger is lifted; the panel itself never talks to the backend.
class InputPanel {
 public:
  struct Hooks {
    // A pending text that is not blank, on the send button's release.
    std::function<void(const std::string& text)> send;
    // The conversation's rows so far, for the scroll targets.
    std::function<double()> contentHeight;
    std::function<std::size_t()> messageCount;
  };

  InputPanel(engine::Platform& platform, engine::Group& parent, const ConversationLayout& layout,
             Hooks hooks);
  ~InputPanel();
  InputPanel(const InputPanel&) = delete;
  InputPanel& operator=(const InputPanel&) = delete;

  // The table of the showing; its drags can release the input.
  void attachTable(engine::TableView* table);
  // Rest: the panel at its resting place with the one-line field showing.
  void showAtRest();
  void hideInputs();
  void toFront();
  // A view that only reads and answers: the field, the box and the send button stay hidden,
  // also at rest and after a release.
  void setReadOnly(bool readOnly);
  // A partner who can no longer be written to: the note stands in place of the field and the
  // send button; an empty note gives them back.
  void setClosedNote(const std::string& note);
  const engine::Text& closedNote() const { return *closedNote_; }
  // What a screen reader calls the field, the box and the send button, in the viewer's form; the
  // drawn placeholder stays the platform's English one.
  void nameIn(core::Language language);

  void textListener(const engine::EditEvent& event);
  bool sendMessage(const engine::TouchEvent& event);
  void scrollListener(const engine::TouchEvent& event);
  void scrollMsgTexting(bool animate);
  void scrollMsgRelease(bool animate);

  engine::TextInput& inputTextField() const { return *field_; }
  engine::TextInput& inputTextBox() const { return *box_; }
  engine::Image& sendButton() const { return *sendButton_; }
  engine::Group& group() const { return panel_.group(); }
  bool isEditing() const { return recordedPanelTop_.has_value(); }
  const std::string& textToSend() const { return textToSend_; }

 private:
  void beginEditing();
  // The box as high as its text, within its bounds, and the panel and table around it.
  void fitBox();
  void setPanelTop(double top, bool animate);
  bool writable() const { return !readOnly_ && !closed_; }
  double panelTop() const;

  engine::Platform& platform_;
  ConversationLayout layout_;
  Hooks hooks_;
  app::Panel panel_;
  engine::TextInput* field_;
  engine::TextInput* box_;
  engine::Image* sendButton_;
  engine::Text* closedNote_;
  engine::TableView* table_ = nullptr;
  std::string textToSend_;
  engine::TextInput* keyboardFocus_ = nullptr;
  std::optional<double> recordedPanelTop_;
  double recordedBoxHeight_ = 0;
  std::optional<engine::TimerId> focusTimer_;
  std::optional<engine::TimerId> textingTimer_;
  bool readOnly_ = false;
  bool closed_ = false;
};

}  // namespace qmv::scenes
