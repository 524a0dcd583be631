/*
 * Maps a message's kind and its answer to the ink of the Confirm label and the tint of the bubble.
 * The tint functions return no colour where the bubble is to stay as it is, and tintBubble() then
 * leaves its fill alone.
 */
#include "scenes/conversation_view/answer_tints.h"

#include "engine/shapes.h"

namespace qmv::scenes {

namespace {

constexpr double kTintOpacity = 0.4;

using backend::message::Message;

bool onReminder(const Message& message) { return message.reminder == 1; }
long long visitKind(const Message& message) { return message.signatureConfirmation; }

}  // namespace

engine::Color confirmInk(const Message& message) {
  return onReminder(message) ? kReminderGreenInk : kConfirmBlueInk;
}

std::optional<engine::Color> tintAfterSingleAnswer(const Message& message, bool confirmed) {
  std::optional<engine::Color> tint;
  if (onReminder(message)) tint = confirmed ? kReminderGreen : kDeclineRed;
  // Comes after the reminder rule and overrides it: a confirmed reminder with
  // `signatureConfirmation` 1 ends blue, not green, while a declined one stays red.
  if (confirmed && visitKind(message) > 0) tint = kConfirmBlue;
  if (!confirmed && visitKind(message) == 2) tint = kDeclineRed;
  return tint;
}

// Has no reminder rule, so a reminder with `signatureConfirmation` 0 keeps its bubble's colour.
std::optional<engine::Color> tintAfterAppointmentAnswer(const Message& message, bool confirmed) {
  if (confirmed && visitKind(message) > 0) return kConfirmBlue;
  if (!confirmed && visitKind(message) == 2) return kDeclineRed;
  return std::nullopt;
}

std::optional<engine::Color> tintOfAnsweredRow(const Message& message) {
  const bool confirmed = message.confirmed;
  std::optional<engine::Color> tint;
  if (onReminder(message)) tint = confirmed ? kReminderGreen : kDeclineRed;
  if (visitKind(message) == 2) tint = confirmed ? kReminderGreen : kDeclineRed;
  return tint;
}

void tintBubble(engine::Rect& bubble, const std::optional<engine::Color>& tint) {
  if (!tint) return;
  engine::Color fill = *tint;
  fill.a = kTintOpacity;
  bubble.setFillColor(fill);
}

}  // namespace qmv::scenes
