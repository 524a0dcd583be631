/*
 * Brackets one backend answer: begin() raises the guard flag and the busy indicator, and finish()
 * must follow on success and failure alike, since a flag left up blocks later presses.
 */
#include "scenes/conversation_view/answer_context.h"

#include "app/app.h"
#include "engine/activity_indicator.h"
#include "engine/alerts.h"
#include "engine/platform.h"
#include "scenes/conversation_view/answer_guard.h"
#include "scenes/conversation_view/answer_texts.h"

namespace qmv::scenes {

void AnswerContext::begin() const {
  guard.callingConfirmDecline = true;
  app.platform().activity().setOn(true);
}

void AnswerContext::finish(bool stored) const {
  guard.callingConfirmDecline = false;
  app.platform().activity().setOn(false);
  if (!stored) app.platform().alerts().show("", answerNotRecordedText(language), {"OK"});
}

}  // namespace qmv::scenes
