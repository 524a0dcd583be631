/*
 * Decides which answer controls a drawn row gets: none without a loaded message or when the viewer
 * is not its receiver, otherwise what the row's content asks for. The two content tests are
 * independent, so a row with both flags gets both kinds of controls.
 */
#include "scenes/conversation_view/answer_controls.h"

#include "backend/message_record.h"
#include "scenes/conversation_view/answer_context.h"
#include "scenes/conversation_view/confirm_rows.h"
#include "scenes/conversation_view/loaded_message.h"
#include "scenes/conversation_view/row_bubble.h"
#include "scenes/conversation_view/row_content.h"
#include "scenes/conversation_view/survey_rows.h"

namespace qmv::scenes {

void addAnswerControls(engine::Group& row, const RowBubble& bubble, const RowContent& content,
                       const std::shared_ptr<LoadedMessage>& message,
                       const AnswerContext& context) {
  if (!message || !message->record.receivedBy(context.viewerId)) return;
  if (content.confirmDecline) addConfirmDeclineControls(row, bubble, content, message, context);
  if (content.surveyQuestion) addSurveyControls(row, bubble, message, context);
}

}  // namespace qmv::scenes
