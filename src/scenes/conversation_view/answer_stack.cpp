#include "scenes/conversation_view/answer_stack.h"

#include <algorithm>

#include "backend/message_record.h"
#include "engine/display_object.h"
#include "engine/graphics.h"
#include "scenes/conversation_view/answer_texts.h"
#include "scenes/conversation_view/conversation_layout.h"
#include "scenes/conversation_view/row_content.h"

namespace qmv::scenes {

namespace {

constexpr double kLabelFontScale = 0.9;
// Room left and right of a label inside its button, as a share of the button's height: its
// rounded ends take 0.3 of it.
constexpr double kLabelInset = 0.4;
constexpr double kConfirmShare = 0.45;
constexpr double kDeclineShare = 0.48;
// A survey button: a fifth of the bubble, and nearly the quarter between two centres where the
// letters are larger than plain.
constexpr double kSurveyShare = 0.2;
constexpr double kWidestSurveyShare = 0.24;

}  // namespace

engine::TextStyle answerLabelStyle(double fontSize) {
  return {fontSize * kLabelFontScale, true, engine::TextAlign::Center};
}

double answerLabelRoom(double buttonWidth, double fontSize, double textScale) {
  const double plainHeight = kAnswerButtonHeight * fontSize / textScale;
  return buttonWidth - 2 * kLabelInset * plainHeight;
}

std::vector<AnswerSlot> confirmSlots(core::Language language, bool appointment, bool declineOnly) {
  std::vector<AnswerSlot> slots;
  if (!declineOnly) slots.push_back({confirmButtonText(language, appointment), kConfirmShare});
  slots.push_back({declineButtonText(language), kDeclineShare});
  return slots;
}

std::vector<AnswerSlot> surveySlots(core::Language language, double textScale) {
  const double share = std::min(kWidestSurveyShare, kSurveyShare * textScale);
  return {{surveyButtonText(language, SurveyAnswer::Yes), share},
          {surveyButtonText(language, SurveyAnswer::No), share},
          {surveyButtonText(language, SurveyAnswer::NotApplicable), share}};
}

bool answersStack(engine::Graphics& graphics, const std::vector<AnswerSlot>& slots,
                  double bubbleWidth, double fontSize, double textScale) {
  if (slots.size() < 2) return false;
  const engine::TextStyle style = answerLabelStyle(fontSize);
  return std::any_of(slots.begin(), slots.end(), [&](const AnswerSlot& slot) {
    return graphics.measureText(slot.label, style, 0).width >
           answerLabelRoom(slot.share * bubbleWidth, fontSize, textScale);
  });
}

// A finger's height at least, so that each button's touch area stays whole beside the next one.
double stackStep(double fontSize) {
  return std::max((kAnswerButtonHeight + kStackGap) * fontSize, engine::kFingerSize);
}

double stackedAnswerRoom(engine::Graphics& graphics, const ConversationLayout& layout,
                         const backend::message::Message& record) {
  if (!record.receivedBy(layout.viewerId)) return 0;
  const RowContent content = rowContent(record);
  std::vector<AnswerSlot> slots;
  if (content.surveyQuestion) {
    slots = surveySlots(layout.language, layout.textScale);
  } else if (content.confirmDecline && content.appointments < 2) {
    slots = confirmSlots(layout.language, !record.apptTime.empty(), content.declineOnly);
  }
  if (!answersStack(graphics, slots, layout.bubbleWidth(), layout.fontSize, layout.textScale)) {
    return 0;
  }
  return static_cast<double>(slots.size() - 1) * stackStep(layout.fontSize);
}

}  // namespace qmv::scenes
