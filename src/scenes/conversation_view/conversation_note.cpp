/*
 * Puts a centred text where a conversation's rows would be, with a retry button under it when
 * loading failed. Both ways of showing a note go through showText, which first takes down the note
 * before it, so one object holds at most one note at a time. What was put up is remembered as weak
 * pointers, which hide() follows to remove it without keeping any of it alive.
 */
#include "scenes/conversation_view/conversation_note.h"

#include "engine/display_object.h"
#include "engine/image.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "scenes/conversation_view/answer_buttons.h"
#include "scenes/conversation_view/conversation_layout.h"

namespace qmv::scenes {

namespace {

constexpr engine::Color kNoteInk = engine::Color::rgb255(100, 100, 108);
constexpr engine::Color kRetryInk = engine::Color::rgb255(255, 255, 255);
constexpr double kRetryWidthShare = 0.5;
constexpr double kRetryGapInFontSizes = 1.2;

}  // namespace

std::string emptyConversationText(core::Language language) {
  return core::localized(language, "No messages in the last 14 days",
                         "No hay mensajes de los últimos 14 días", core::Joiner::Message);
}

std::string unloadedConversationText(core::Language language) {
  return core::localized(language, "The messages could not be loaded.",
                         "No se pudieron cargar los mensajes.", core::Joiner::Message);
}

std::string retryLabel(core::Language language) {
  return core::localized(language, "Retry", "Reintentar", core::Joiner::Label);
}

// Any kind other than "therapist", an empty one included, gets the wording about a family.
std::string closedConversationText(core::Language language, const std::string& partnerKind) {
  if (partnerKind == "therapist") {
    return core::localized(
        language, "This person no longer treats your child and cannot be written to.",
        "Esta persona ya no atiende a su hijo y no se le puede escribir.", core::Joiner::Message);
  }
  return core::localized(
      language, "This family is no longer on your list and cannot be written to.",
      "Esta familia ya no está en su lista y no se le puede escribir.", core::Joiner::Message);
}

double ConversationNote::showText(engine::TableView& table, const ConversationLayout& layout,
                                  const std::string& text) {
  hide();
  engine::TextOptions options;
  options.text = text;
  options.width = layout.bubbleWidth();
  options.style = {layout.fontSize, false, engine::TextAlign::Center};
  options.color = kNoteInk;
  engine::Text* note = table.view().newText(options);
  note->setPosition(layout.tableWidth() / 2, table.height() / 3);
  // The text goes in first because isShown() looks only at the front part.
  parts_.push_back(note->weak_from_this());
  // The text is centred on a third of the table's height: in a table 600 high, a text 40 high ends
  // at 200 + 20 = 220.
  return table.height() / 3 + note->height() / 2;
}

void ConversationNote::showEmpty(engine::TableView& table, const ConversationLayout& layout,
                                 core::Language language) {
  showText(table, layout, emptyConversationText(language));
}

void ConversationNote::showUnloaded(engine::TableView& table, const ConversationLayout& layout,
                                    core::Language language, std::function<void()> retry) {
  // This has to come before the button is made: showText clears parts_, and a button already
  // listed there would be removed.
  const double below = showText(table, layout, unloadedConversationText(language));
  AnswerButtonOptions button;
  button.text = retryLabel(language);
  button.ink = kRetryInk;
  button.centreX = layout.tableWidth() / 2;
  // With the text ending at 220 and a font size of 20, the button starts at 220 + 1.2 * 20 = 244.
  button.top = below + kRetryGapInFontSizes * layout.fontSize;
  button.width = layout.bubbleWidth() * kRetryWidthShare;
  button.fontSize = layout.fontSize;
  button.onPress = std::move(retry);
  const AnswerButton shown = newAnswerButton(table.view(), button);
  if (auto* face = shown.button.get()) parts_.push_back(face->weak_from_this());
  if (auto* label = shown.label.get()) parts_.push_back(label->weak_from_this());
}

void ConversationNote::hide() {
  for (const auto& part : parts_) {
    // A part that is already gone locks to null and is skipped, so hiding twice does no harm.
    if (const auto shown = part.lock()) shown->removeSelf();
  }
  parts_.clear();
}

}  // namespace qmv::scenes
