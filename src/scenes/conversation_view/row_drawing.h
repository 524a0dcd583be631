#pragma once

#include "core/language.h"
#include "scenes/conversation_view/row_bubble.h"
#include "scenes/conversation_view/row_content.h"

namespace qmv::engine {
class Group;
}

namespace qmv::scenes {

struct Conversation;
struct ConversationLayout;
struct LoadedMessage;

// What a drawn row leaves for the answer controls to stand on.
struct DrawnRow {
  RowContent content;
  RowBubble bubble;
};

// Draws one message into its row: the bubble on the viewer's side, the body with the bold
// header laid over it, the icons of its kind and the image it holds. Every drawing starts from
// the message itself, so a row that comes back into view looks as it did.
DrawnRow drawMessageRow(engine::Group& row, double rowHeight, const ConversationLayout& layout,
                        const Conversation& conversation, const LoadedMessage& message,
                        core::Language language);

}  // namespace qmv::scenes
