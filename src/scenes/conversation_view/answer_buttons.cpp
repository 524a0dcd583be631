/*
 * Builds the buttons of an answer row and the status label that takes their place. The factories
 * draw into the row's group and hand back weak handles, so a caller can hide or rewrite the
 * objects later without owning them. Each use asks the handle again and does nothing once the row
 * is released.
 */
#include "scenes/conversation_view/answer_buttons.h"

#include "engine/image.h"
#include "engine/stage.h"
#include "engine/text.h"
#include "scenes/conversation_view/answer_stack.h"
#include "scenes/conversation_view/spoken_names.h"

namespace qmv::scenes {

namespace {

// A light button, so that the labels' colours read on it.
constexpr const char* kButtonFile = "answer_button.png";

}  // namespace

void AnswerButton::setVisible(bool visible) const {
  // A default-constructed AnswerButton, such as the Confirm of a decline-only row, has empty
  // handles, so both calls are skipped.
  if (auto* shown = button.get()) shown->setVisible(visible);
  if (auto* shown = label.get()) shown->setVisible(visible);
}

AnswerButton newAnswerButton(engine::Group& row, const AnswerButtonOptions& options) {
  const double height = kAnswerButtonHeight * options.fontSize;
  engine::ImageButtonOptions look;
  look.defaultFile = kButtonFile;
  look.width = options.width;
  look.height = height;
  look.x = options.centreX;
  // Button and label are placed by their centres: at font size 20 the button is 26 high, so a top
  // of 100 gives y = 113.
  look.y = options.top + height / 2;
  look.onPress = options.onPress;
  engine::ImageButton* button = row.newImageButton(look);
  button->accessible().name = spokenAnswer(options.text, options.answers);

  engine::TextOptions text;
  text.text = options.text;
  text.style = answerLabelStyle(options.fontSize);
  text.color = options.ink;
  engine::Text* label = row.newText(text);
  // The rows stack buttons whose labels do not fit side by side; only where they cannot (the
  // pairs between several appointments' texts) does a label shrink to stay on its button.
  const double room = answerLabelRoom(options.width, options.fontSize, row.stage().textScale());
  // With 80 of room and a label 100 wide the font is scaled by 0.8. On a very narrow button the
  // room can be negative, and the second test then keeps an empty label from dividing by zero.
  if (label->width() > room && label->width() > 0) {
    engine::TextStyle smaller = label->style();
    smaller.fontSize *= room / label->width();
    label->setStyle(smaller);
  }
  label->setPosition(look.x, look.y);
  return {RowObject<engine::ImageButton>(button), RowObject<engine::Text>(label)};
}

RowObject<engine::Text> newStatusLabel(engine::Group& row, const std::string& text,
                                       const engine::Color& ink, double centreX, double centreY,
                                       double fontSize, bool visible) {
  engine::TextOptions options;
  options.text = text;
  options.style = {fontSize, true, engine::TextAlign::Center};
  options.color = ink;
  engine::Text* label = row.newText(options);
  label->setPosition(centreX, centreY);
  label->setVisible(visible);
  return RowObject<engine::Text>(label);
}

void showStatus(const RowObject<engine::Text>& label, const std::string& text,
                const engine::Color& ink) {
  engine::Text* shown = label.get();
  if (!shown) return;
  shown->setText(text);
  shown->setColor(ink);
  shown->setVisible(true);
}

}  // namespace qmv::scenes
