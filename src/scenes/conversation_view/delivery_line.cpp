/*
 * Words, measures and draws the small line under a bubble that tells how a text of the viewer's
 * fares. deliveryOf reduces a message to one state and deliveryText puts that state into words;
 * heightUnder and draw both go through these two. A caller reserves the height from heightUnder in
 * the message's row and then lets draw fill it, so both must keep using the same text, style and
 * width.
 */
#include "scenes/conversation_view/delivery_line.h"

#include "engine/display_object.h"
#include "engine/graphics.h"
#include "engine/text.h"
#include "scenes/conversation_view/conversation.h"
#include "scenes/conversation_view/loaded_message.h"

namespace qmv::scenes {

namespace {

constexpr double kLetterShare = 0.8;  // of the message text's size
constexpr double kLinePadding = 4;
constexpr engine::Color kQuiet = engine::Color::rgb255(110, 110, 118);
constexpr engine::Color kRead = engine::colors::systemBlue;
constexpr engine::Color kNotDelivered = engine::colors::warningRed;

// Shared by heightUnder and draw, so the room measured is the room the line takes.
engine::TextStyle lineStyle(const ConversationLayout& layout) {
  return {layout.fontSize * kLetterShare, false, engine::TextAlign::Right};
}

}  // namespace

// A sending that has not reached Delivered outranks the record. Once it is delivered, or when the
// message has no sending, the record's read mark decides.
Delivery deliveryOf(const LoadedMessage& message) {
  if (message.sent && message.sent->state != Delivery::Delivered) return message.sent->state;
  return message.record.read == true ? Delivery::Read : Delivery::Delivered;
}

std::string deliveryText(Delivery delivery, core::Language language) {
  switch (delivery) {
    case Delivery::Waiting:
      return core::localized(language, "Waiting to send", "Esperando para enviar",
                             core::Joiner::Label);
    case Delivery::Sending:
      return core::localized(language, "Sending…", "Enviando…", core::Joiner::Label);
    case Delivery::NotDelivered:
      // Beside the bubble it already says that it was not delivered.
      return core::localized(language, "Tap to send again", "Toque para enviar de nuevo",
                             core::Joiner::Message);
    case Delivery::Read:
      return core::localized(language, "Read", "Leído", core::Joiner::Label);
    // Leaves the switch for the return below it, which also gives the function a result for a
    // value outside the listed ones.
    case Delivery::Delivered:
      break;
  }
  return core::localized(language, "Delivered", "Entregado", core::Joiner::Label);
}

DeliveryLine::DeliveryLine(const ConversationLayout& layout, engine::Graphics& graphics)
    : layout_(layout), graphics_(graphics) {}

double DeliveryLine::heightUnder(std::size_t index, const LoadedMessages& messages,
                                 const Conversation& conversation, core::Language language) const {
  // An index past the end takes no room, which also covers an empty list.
  if (index >= messages.size()) return 0;
  const LoadedMessage& message = *messages[index];
  // Every text still in the outbox says so; of the others only the newest tells how it fared.
  const bool inOutbox = message.waiting() || message.sending();
  // With five messages, index 4 is the newest and gets a line if it is the viewer's; index 3 gets
  // one only while it waits or is being sent. A partner's message never does.
  if (!conversation.isOwn(message.record) || (index + 1 != messages.size() && !inOutbox)) {
    return 0;
  }
  const std::string text = deliveryText(deliveryOf(message), language);
  // Uses the bubble's width as the wrapping limit, as draw does, so a long wording at a large text
  // size gets the height of all its lines.
  return graphics_.measureText(text, lineStyle(layout_), layout_.bubbleWidth()).height +
         kLinePadding;
}

// Does not check whether the message should have a line; that decision is heightUnder's.
void DeliveryLine::draw(engine::Group& row, double top, const LoadedMessage& message,
                        core::Language language, const std::function<void()>& sendAgain) const {
  const Delivery delivery = deliveryOf(message);
  engine::TextOptions options;
  options.text = deliveryText(delivery, language);
  options.width = layout_.bubbleWidth();
  options.style = lineStyle(layout_);
  options.color = delivery == Delivery::NotDelivered ? kNotDelivered
                  : delivery == Delivery::Read       ? kRead
                                                     : kQuiet;
  engine::Text* line = row.newText(options);
  // Makes the position below the line's top right corner, so the text extends leftwards from it
  // whatever its length.
  line->setAnchor(1, 0);
  // Right under the bubble's right end, clear of its rounded corner.
  line->setPosition(
      layout_.bubbleCentreInRow(true) + layout_.bubbleWidth() / 2 - layout_.cornerRadius() / 2,
      top);
  if (delivery != Delivery::NotDelivered) return;
  // Captures a copy of the callback, because the tap comes after this call has returned and the
  // reference may be gone by then.
  line->setTapListener([sendAgain](const engine::TapEvent&) {
    sendAgain();
    return true;
  });
}

}  // namespace qmv::scenes
