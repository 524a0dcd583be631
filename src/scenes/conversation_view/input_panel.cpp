/*
 * Runs the strip at the bottom of the conversation in which a text is typed and sent. At rest it
 * shows a one-line field; when editing begins, a growing multi-line box takes the field's place
 * and the panel rises. During an edit the panel's top, the box's height and the table's height are
 * kept in step, all derived from the top and box height recorded at its start. A send or a long
 * downward drag ends the edit through scrollMsgRelease, which undoes these changes. Two timers,
 * for the focus and for the scroll, may be pending meanwhile and have to be cancelled or checked
 * when the edit ends.
 */
#include "scenes/conversation_view/input_panel.h"

#include <algorithm>

#include "core/blank_text.h"
#include "engine/display_object.h"
#include "engine/image.h"
#include "engine/platform.h"
#include "engine/shapes.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "engine/text_input.h"

namespace qmv::scenes {

namespace {

// Both the length of the movements and the wait before scrollMsgTexting acts.
constexpr std::int64_t kLayoutMs = 250;
constexpr std::int64_t kFocusDelayMs = 500;
constexpr engine::Color kStripColor = engine::Color::rgb255(240, 240, 240);
constexpr engine::Color kSendBlue = engine::colors::systemBlue;
constexpr const char* kPlaceholder = "Text message";
// The box grows with its text up to this many lines, then scrolls.
constexpr int kMostBoxLines = 5;
// The closed conversation's note fits two lines into the field's strip.
constexpr double kClosedNoteScale = 0.75;
constexpr engine::Color kClosedNoteInk = engine::Color::rgb255(100, 100, 108);

app::PanelOptions panelOptions(const ConversationLayout& layout) {
  app::PanelOptions options;
  options.location = "bottom";
  options.height = layout.height;
  options.speed = 0;
  return options;
}

}  // namespace

InputPanel::InputPanel(engine::Platform& platform, engine::Group& parent,
                       const ConversationLayout& layout, Hooks hooks)
    : platform_(platform),
      layout_(layout),
      hooks_(std::move(hooks)),
      panel_(parent, platform.transitions(), layout.width, layout.height, panelOptions(layout)) {
  engine::Group& group = panel_.group();
  engine::Rect* strip = group.newRect(0, 0, layout_.width, layout_.height);
  strip->setAnchor(0, 0);
  strip->setFillColor(kStripColor);
  engine::Rect* edge = group.newRect(0, 0, layout_.width, 0.5);
  edge->setAnchor(0, 0);
  edge->setFillColor(engine::Color::rgb255(205, 205, 210));

  // One set of options serves both inputs: the field is created first, then `multiline` and `y`
  // are changed for the box. Both therefore report their edits to textListener.
  engine::TextInputOptions input;
  input.x = 5;
  input.y = 5;
  input.width = layout_.fieldWidth();
  input.height = layout_.fieldHeight();
  input.placeholder = kPlaceholder;
  input.fontSize = layout_.fontSize;
  input.onEdit = [this](const engine::EditEvent& event) { textListener(event); };
  field_ = group.newTextInput(input);
  field_->setAnchor(0, 0);
  input.multiline = true;
  // Outside the visible strip until editing begins.
  input.y = layout_.height;
  box_ = group.newTextInput(input);
  box_->setAnchor(0, 0);
  box_->setVisible(false);

  engine::ImageOptions button;
  button.file = "send_button.png";
  button.width = layout_.sendButtonSize();
  button.height = layout_.sendButtonSize();
  button.x = layout_.width - 5 - 0.75 * layout_.sendButtonSize();
  button.y = 5 + layout_.fieldHeight() / 2;
  sendButton_ = group.newImage(button);
  sendButton_->setTint(kSendBlue);
  sendButton_->accessible().role = engine::AccessibleRole::Button;
  sendButton_->setTouchListener(
      [this](const engine::TouchEvent& event) { return sendMessage(event); });

  engine::TextOptions note;
  note.width = layout_.width - 10;
  note.style = {layout_.fontSize * kClosedNoteScale, false, engine::TextAlign::Center};
  note.color = kClosedNoteInk;
  closedNote_ = group.newText(note);
  closedNote_->setPosition(layout_.width / 2, 5 + layout_.fieldHeight() / 2);
  closedNote_->setVisible(false);
}

// The field and the box carry the same name, since to the user they are one input.
void InputPanel::nameIn(core::Language language) {
  const std::string field =
      core::localized(language, kPlaceholder, "Mensaje de texto", core::Joiner::Label);
  field_->accessible().name = field;
  box_->accessible().name = field;
  sendButton_->accessible().name = core::localized(language, "Send", "Enviar", core::Joiner::Label);
}

InputPanel::~InputPanel() {
  // Both timers' callbacks use this panel, so neither may outlive it.
  if (focusTimer_) platform_.loop().cancel(*focusTimer_);
  if (textingTimer_) platform_.loop().cancel(*textingTimer_);
}

// Null detaches the panel, and the methods that use the table check for that. Attach each table
// once: a second call would wrap the listener set by the first, and scrollListener would run twice
// for each touch.
void InputPanel::attachTable(engine::TableView* table) {
  table_ = table;
  if (!table_) return;
  // The table scrolls on its own touches; the drag rule of the input listens alongside.
  engine::Group& view = table_->view();
  // Has to be read before it is replaced, because the new listener passes each touch on to it.
  engine::TouchListener scrolling = view.touchListener();
  view.setTouchListener([this, scrolling](const engine::TouchEvent& event) {
    scrollListener(event);
    return scrolling ? scrolling(event) : false;
  });
}

double InputPanel::panelTop() const { return panel_.group().y(); }

void InputPanel::setPanelTop(double top, bool animate) {
  engine::Group& group = panel_.group();
  // A movement still under way would otherwise go on changing the position after the new one is
  // set.
  platform_.transitions().cancelAll(group);
  if (!animate) {
    group.setY(top);
    return;
  }
  engine::TransitionOptions move;
  move.y = top;
  move.time = kLayoutMs;
  platform_.transitions().to(group, std::move(move));
}

void InputPanel::showAtRest() {
  setPanelTop(layout_.restingPanelTop(), false);
  box_->setSize(field_->width(), field_->height());
  sendButton_->setY(field_->y() + field_->height() / 2);
  field_->setVisible(writable());
  field_->toFront();
  box_->setVisible(false);
  sendButton_->toFront();
}

// Making the panel writable again shows only the send button here; the field returns with
// showAtRest or setClosedNote.
void InputPanel::setReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  if (!writable()) hideInputs();
  sendButton_->setVisible(writable());
}

// An empty note opens the conversation again. The note's visibility also depends on readOnly_ at
// this moment, so setReadOnly belongs before this call.
void InputPanel::setClosedNote(const std::string& note) {
  closed_ = !note.empty();
  closedNote_->setText(note);
  closedNote_->setVisible(closed_ && !readOnly_);
  closedNote_->toFront();
  if (!writable()) hideInputs();
  field_->setVisible(writable());
  sendButton_->setVisible(writable());
}

// Drops an edit at once, where scrollMsgRelease also moves the panel and the table back. The
// timers go first, so that neither can bring back the focus or the raised panel afterwards.
void InputPanel::hideInputs() {
  if (focusTimer_) platform_.loop().cancel(*focusTimer_);
  if (textingTimer_) platform_.loop().cancel(*textingTimer_);
  focusTimer_.reset();
  textingTimer_.reset();
  field_->setVisible(false);
  box_->setVisible(false);
  recordedPanelTop_.reset();
  keyboardFocus_ = nullptr;
  platform_.stage().setKeyboardFocus(nullptr);
}

void InputPanel::toFront() { panel_.group().toFront(); }

void InputPanel::textListener(const engine::EditEvent& event) {
  using engine::EditPhase;
  // Only the first Began opens an edit. When the focus later moves to the box, a Began from it
  // finds the edit open and just scrolls.
  if (event.phase == EditPhase::Began && !isEditing()) {
    beginEditing();
  } else if (event.phase == EditPhase::Began || event.phase == EditPhase::Editing) {
    scrollMsgTexting(true);
  }
  // The end of an edit changes nothing: the input comes to rest only by a send or a drag.
  if (event.phase == EditPhase::Began || event.phase == EditPhase::Editing) {
    // The text to send is read from the box, whichever input reported the edit.
    textToSend_ = box_->text();
    if (isEditing()) fitBox();
  }
}

void InputPanel::fitBox() {
  // The upper limit may not fall below the field's height, because std::clamp is undefined when
  // its bounds cross.
  const double most = std::max(layout_.fieldHeight(), box_->heightForLines(kMostBoxLines));
  const double height = std::clamp(box_->fittingHeight(), layout_.fieldHeight(), most);
  if (height != box_->height()) box_->setSize(box_->width(), height);
  // The box grows upwards: the panel rises by what the box gained, the table ends where the
  // panel begins, and the send button stays by the box's last line.
  if (recordedPanelTop_) setPanelTop(*recordedPanelTop_ - (height - recordedBoxHeight_), false);
  // Half a field's height above the box's lower end, which for a box of one line is the field's
  // middle.
  sendButton_->setY(box_->y() + box_->height() - layout_.fieldHeight() / 2);
  // Reads the panel's top just set above, which is why that move is not animated. With a recorded
  // top of 400 and a recorded height of 36, a box of 72 puts the panel at 364; with the table's
  // top at 64, the table becomes 300 high.
  if (table_) table_->setHeight(panelTop() - layout_.tableTop());
}

// The order matters: the panel rises and the box takes the field's size before both are recorded,
// and only then does fitBox measure the growth from that pair. A box that still holds several
// lines from an earlier edit grows right away.
void InputPanel::beginEditing() {
  scrollMsgTexting(true);
  setPanelTop(panelTop() - 5, false);
  field_->setVisible(false);
  // Brings the box up from its place below the visible strip.
  box_->setPosition(field_->x(), field_->y());
  box_->setSize(field_->width(), field_->height());
  box_->setVisible(true);
  box_->toFront();
  sendButton_->toFront();
  recordedPanelTop_ = panelTop();
  recordedBoxHeight_ = box_->height();
  fitBox();
  if (keyboardFocus_ == box_) return;
  if (focusTimer_) platform_.loop().cancel(*focusTimer_);
  focusTimer_ = platform_.loop().after(kFocusDelayMs, [this] {
    focusTimer_.reset();
    // scrollMsgRelease leaves this timer running, so an edit that ended within the delay must not
    // get the keyboard back.
    if (!isEditing()) return;
    keyboardFocus_ = box_;
    platform_.stage().setKeyboardFocus(box_);
    field_->setVisible(false);
  });
}

// Each call replaces the one still waiting, so quick typing leads to a single scroll, 250 ms after
// the last change. Without animation the work still waits for the loop, with a delay of 0.
void InputPanel::scrollMsgTexting(bool animate) {
  const std::int64_t time = animate ? kLayoutMs : 0;
  if (textingTimer_) platform_.loop().cancel(*textingTimer_);
  textingTimer_ = platform_.loop().after(time, [this, time] {
    textingTimer_.reset();
    // The table may have been detached while the timer was waiting.
    if (!table_) return;
    // An Editing event that comes while no edit is open gets here without beginEditing, so the
    // raised position is set and recorded now.
    if (!recordedPanelTop_) {
      setPanelTop(layout_.tableTop() + layout_.tableHeight() + layout_.bottomInset, false);
      recordedPanelTop_ = panelTop();
      fitBox();
    }
    // The panel has already risen by what the box grew, so the newest row ends where it begins.
    const double target = (panelTop() - layout_.tableTop()) - hooks_.contentHeight() -
                          layout_.tableEndInset() - static_cast<double>(hooks_.messageCount());
    // With 300 visible, rows of 900 in all, an end inset of 10 and 20 messages, the target is -630
    // and the table scrolls to 630. The message count adds one unit per message.
    table_->scrollTo(-target, time);
  });
}

// Ends an edit and returns everything to rest; the text typed so far is kept unless sendMessage
// has emptied it.
void InputPanel::scrollMsgRelease(bool animate) {
  // A scroll still pending would find no recorded top and raise the panel again.
  if (textingTimer_) platform_.loop().cancel(*textingTimer_);
  textingTimer_.reset();
  if (table_) table_->setHeight(layout_.tableHeight());
  // Rows that fit the full height go back to the start; a longer conversation is not scrolled
  // here.
  if (table_ && hooks_.contentHeight() + layout_.tableEndInset() <= layout_.tableHeight()) {
    table_->scrollTo(0, animate ? kLayoutMs : 0);
  }
  box_->setSize(field_->width(), field_->height());
  // Carries an unsent text over to the field, which now stands in the box's place.
  field_->setText(box_->text());
  setPanelTop(layout_.restingPanelTop(), animate);
  sendButton_->setY(field_->y() + field_->height() / 2);
  field_->setVisible(writable());
  field_->toFront();
  box_->setVisible(false);
  sendButton_->toFront();
  recordedPanelTop_.reset();
  keyboardFocus_ = nullptr;
  platform_.stage().setKeyboardFocus(nullptr);
}

bool InputPanel::sendMessage(const engine::TouchEvent& event) {
  sendButton_->setAlpha(
      event.phase == engine::TouchPhase::Began || event.phase == engine::TouchPhase::Moved ? 0.6
                                                                                           : 1);
  // The button dims while it is touched, and only a touch that ends on it goes further. Any other
  // phase just restores its look.
  if (event.phase != engine::TouchPhase::Ended) return true;
  keyboardFocus_ = nullptr;
  platform_.stage().setKeyboardFocus(nullptr);
  // A reply of one character is a reply; only a blank text has nothing to send, and it stays in
  // the box. The input empties when its text goes, so nothing typed is lost unsent.
  if (!core::isBlankText(textToSend_)) {
    // A moved-from string has an unspecified value, hence the clear() after it. Both inputs are
    // emptied before scrollMsgRelease, which copies the box's text into the field and would
    // otherwise bring the sent text back.
    const std::string text = std::move(textToSend_);
    textToSend_.clear();
    field_->setText("");
    box_->setText("");
    if (hooks_.send) hooks_.send(text);
    box_->setSize(field_->width(), field_->height());
    scrollMsgRelease(true);
  }
  return true;
}

void InputPanel::scrollListener(const engine::TouchEvent& event) {
  if (event.phase != engine::TouchPhase::Moved) return;
  // Only a drag down by more than a quarter of the layout's height counts: with a height of 568,
  // more than 142. Each further move beyond that runs the release again, so scrollMsgRelease must
  // bear being repeated.
  if (event.y - event.yStart > layout_.height / 4) {
    keyboardFocus_ = nullptr;
    platform_.stage().setKeyboardFocus(nullptr);
    scrollMsgRelease(true);
  }
}

}  // namespace qmv::scenes
