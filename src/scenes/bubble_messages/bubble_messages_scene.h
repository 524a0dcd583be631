#pragma once

#include "scenes/conversation_view/conversation_view.h"

namespace qmv::scenes {

// The conversation screen `BubbleMessages`: the conversation view with its input panel.
class BubbleMessagesScene final : public ConversationView {
 public:
  explicit BubbleMessagesScene(app::App& app) : ConversationView(app) {}
};

}  // namespace qmv::scenes
