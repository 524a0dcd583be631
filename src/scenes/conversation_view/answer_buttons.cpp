#include "scenes/conversation_view/answer_buttons.h"

#include "engine/image.h"
#include "engine/stage.h"
#include "engine/text.h"
#include "scenes/conversation_view/spoken_names.h"

namespace qmv::scenes {

namespace {

constexpr double kButtonHeightInFontSizes = 1.3;
constexpr double kLabelFontScale = 0.9;
// Room left and right of a label inside its button, as a share of the button's height: its
// rounded ends take 0.3 of it.
constexpr double kLabelInset = 0.4;
// A light button, so that the labels' colours read on it.
constexpr const char* kButtonFile = "answer_button.png";

}  // namespace

void AnswerButton::setVisible(bool visible) const {
  if (auto* shown = button.get()) shown->setVisible(visible);
  if (auto* shown = label.get()) shown->setVisible(visible);
}

AnswerButton newAnswerButton(engine::Group& row, const AnswerButtonOptions& options) {
  const double height = kButtonHeightInFontSizes * options.fontSize;
  engine::ImageButtonOptions look;
  look.defaultFile = kButtonFile;
  look.width = options.width;
  look.height = height;
  look.x = options.centreX;
  look.y = options.top + height / 2;
  look.onPress = options.onPress;
  engine::ImageButton* button = row.newImageButton(look);
  button->accessible().name = spokenAnswer(options.text, options.answers);

  engine::TextOptions text;
  text.text = options.text;
  text.style = {options.fontSize * kLabelFontScale, true, engine::TextAlign::Center};
  text.color = options.ink;
  engine::Text* label = row.newText(text);
  // The rounded ends are as large as at the plain text size: larger letters take the room they
  // would otherwise leave, rather than shrinking back to fit a wider inset.
  const double plainHeight = height / row.stage().textScale();
  const double room = options.width - 2 * kLabelInset * plainHeight;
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
