#include "scenes/bubble_messages/answer_controls.h"

#include "backend/message_record.h"
#include "scenes/bubble_messages/answer_context.h"
#include "scenes/bubble_messages/confirm_rows.h"
#include "scenes/bubble_messages/loaded_message.h"
#include "scenes/bubble_messages/row_bubble.h"
#include "scenes/bubble_messages/row_content.h"
#include "scenes/bubble_messages/survey_rows.h"

namespace qmv::scenes {

void addAnswerControls(engine::Group& row, const RowBubble& bubble, const RowContent& content,
                       const std::shared_ptr<LoadedMessage>& message,
                       const AnswerContext& context) {
  if (!message || !backend::message::receivedBy(message->record, context.viewerId)) return;
  if (content.confirmDecline) addConfirmDeclineControls(row, bubble, content, message, context);
  if (content.surveyQuestion) addSurveyControls(row, bubble, message, context);
}

}  // namespace qmv::scenes
