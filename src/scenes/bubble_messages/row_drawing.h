#pragma once

#include <string>

namespace qmv::engine {
class Group;
}

namespace qmv::scenes {

struct Conversation;
struct ConversationLayout;
struct LoadedMessage;

// Draws one message into its row: the bubble on the viewer's side, the body with the bold
// header laid over it, the icons of its kind and the image it holds. Every drawing starts from
// the message itself, so a row that comes back into view looks as it did.
void drawMessageRow(engine::Group& row, double rowHeight, const ConversationLayout& layout,
                    const Conversation& conversation, const LoadedMessage& message,
                    const std::string& langPreference);

}  // namespace qmv::scenes
