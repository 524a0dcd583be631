#pragma once

#include <optional>

#include "backend/message_record.h"
#include "engine/color.h"

namespace qmv::engine {
class Rect;
}

namespace qmv::scenes {

// The colours that carry an answer's meaning on answered bubbles, which they tint lightly.
inline constexpr engine::Color kReminderGreen = engine::Color::rgb255(7, 145, 25);
inline constexpr engine::Color kDeclineRed = engine::Color::rgb255(255, 0, 0);
inline constexpr engine::Color kConfirmBlue = engine::Color::rgb255(20, 124, 249);
// The same meanings in letters: deep enough to read at 5.5:1 or more on the light answer button
// and on a bubble, where the tints' own shades reach only about 4:1 on white.
inline constexpr engine::Color kReminderGreenInk = engine::Color::rgb255(0, 112, 24);
inline constexpr engine::Color kDeclineRedInk = engine::Color::rgb255(196, 0, 0);
inline constexpr engine::Color kConfirmBlueInk = engine::Color::rgb255(0, 82, 204);
inline constexpr engine::Color kNotApplicableInk = engine::Color::rgb255(26, 26, 26);
// Dark enough to read on the lightest bubble and on every tint of an answered one (4.5:1).
inline constexpr engine::Color kStatusGrey = engine::Color::rgb255(60, 60, 60);

// The Confirm label's ink: green on a reminder, blue on anything else.
engine::Color confirmInk(const backend::message::Message& message);

// The bubble's tint once a single row has just been answered, once one appointment of several
// has, and when a single row that the message says is answered is drawn. None: the bubble keeps
// its colour. The rules differ on purpose: a visit confirmation turns blue when it is confirmed,
// but only one marked for it (`signatureConfirmation` 2) shows its answer when drawn again.
std::optional<engine::Color> tintAfterSingleAnswer(const backend::message::Message& message,
                                                   bool confirmed);
std::optional<engine::Color> tintAfterAppointmentAnswer(const backend::message::Message& message,
                                                        bool confirmed);
std::optional<engine::Color> tintOfAnsweredRow(const backend::message::Message& message);

// The bubble filled with the tint at 40 % opacity.
void tintBubble(engine::Rect& bubble, const std::optional<engine::Color>& tint);

}  // namespace qmv::scenes
