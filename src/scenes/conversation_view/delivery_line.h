#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/language.h"
#include "scenes/conversation_view/conversation_layout.h"
#include "scenes/conversation_view/conversation_query.h"

namespace qmv::engine {
class Graphics;
class Group;
}  // namespace qmv::engine

namespace qmv::scenes {

struct Conversation;
struct LoadedMessage;

// The delivery of a text of the viewer's: its sending's state, or for a delivered or loaded one,
// Read once its record says so.
Delivery deliveryOf(const LoadedMessage& message);

std::string deliveryText(Delivery delivery, core::Language language);

// The line under the newest bubble that tells how the viewer's newest text fares, and under each
// text of the viewer's still in the outbox. It is part of that message's row, which is the higher
// by it; the row of another older message has none.
class DeliveryLine {
 public:
  DeliveryLine(const ConversationLayout& layout, engine::Graphics& graphics);

  // The room the line takes under the row of message `index`: none but under the viewer's newest
  // message and those still in the outbox.
  double heightUnder(std::size_t index, const LoadedMessages& messages,
                     const Conversation& conversation, core::Language language) const;
  // Draws the line from `top` of the row; while the text is not delivered, a tap on it sends it
  // again.
  void draw(engine::Group& row, double top, const LoadedMessage& message, core::Language language,
            const std::function<void()>& sendAgain) const;

 private:
  ConversationLayout layout_;
  engine::Graphics& graphics_;
};

}  // namespace qmv::scenes
