#pragma once

#include <string>
#include <vector>

#include "core/language.h"
#include "engine/text.h"

namespace qmv::engine {
class Graphics;
}
namespace qmv::backend::message {
struct Message;
}

namespace qmv::scenes {

struct ConversationLayout;
struct RowContent;

// How a row's answer buttons stand: side by side while every label fits its own button at the
// reader's letters, otherwise one above the other, each as wide as the pair, so that no label
// has to shrink below the size the reader chose.
inline constexpr double kAnswerButtonHeight = 1.3;   // in font sizes
inline constexpr double kStackedButtonWidth = 0.94;  // a share of the bubble's width
inline constexpr double kStackGap = 0.25;            // in font sizes, between stacked buttons

// A button's label and its width side by side, as a share of the bubble's width.
struct AnswerSlot {
  std::string label;
  double share = 0;
};

engine::TextStyle answerLabelStyle(double fontSize);
// What a label may take of a button this wide: its rounded ends keep their plain size, so that
// larger letters take the room they would otherwise leave.
double answerLabelRoom(double buttonWidth, double fontSize, double textScale);

// The buttons of a single confirmation or reminder (Confirm unless it declines only, Decline), or
// of a survey question. Several appointments' pairs stand between their texts, side by side.
std::vector<AnswerSlot> confirmSlots(core::Language language, bool appointment, bool declineOnly);
std::vector<AnswerSlot> surveySlots(core::Language language, double textScale);

bool answersStack(engine::Graphics& graphics, const std::vector<AnswerSlot>& slots,
                  double bubbleWidth, double fontSize, double textScale);
// From one stacked button's top to the next one's.
double stackStep(double fontSize);

// What a row needs beyond its measured text for buttons that stack: a step for each button above
// the lowest, which stands in the line the marker took when the row was measured.
double stackedAnswerRoom(engine::Graphics& graphics, const ConversationLayout& layout,
                         const backend::message::Message& record);

}  // namespace qmv::scenes
