/*
 * Puts a centred grey notice on the view of a table without rows and takes it away again. Only a
 * weak reference to the note is held here, so the note can go with its table and isShown() then
 * turns false by itself.
 */
#include "scenes/bubble_messages/empty_note.h"

#include "engine/display_object.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "scenes/bubble_messages/conversation_layout.h"

namespace qmv::scenes {

namespace {

constexpr engine::Color kNoteInk = engine::Color::rgb255(120, 120, 128);

}  // namespace

std::string emptyConversationText(core::Language language) {
  return core::localized(language, "No messages in the last 14 days",
                         "No hay mensajes de los últimos 14 días", core::Joiner::Message);
}

void EmptyNote::show(engine::TableView& table, const ConversationLayout& layout,
                     core::Language language) {
  // Without this, a second show would leave the earlier note on its table with nothing left to
  // remove it by.
  hide();
  engine::TextOptions options;
  options.text = emptyConversationText(language);
  options.width = layout.bubbleWidth();
  options.style = {layout.fontSize, false, engine::TextAlign::Center};
  options.color = kNoteInk;
  engine::Text* note = table.view().newText(options);
  note->setPosition(layout.tableWidth() / 2, table.height() / 3);
  note_ = note->weak_from_this();
}

void EmptyNote::hide() {
  if (const auto note = note_.lock()) note->removeSelf();
  note_.reset();
}

}  // namespace qmv::scenes
