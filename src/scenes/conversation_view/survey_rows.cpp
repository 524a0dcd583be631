/*
 * Draws the three answer buttons of a survey row and carries a press through to storage. A press
 * reads the patient ids from the message text, queues the creations for each of them in one batch,
 * and counts the responses as they come back. The last response decides the outcome: the message
 * is marked answered and the buttons give way to the status label, or the row stays open for
 * another press. The row object is shared, because the button handlers and pending responses refer
 * to it after building is done.
 */
#include "scenes/conversation_view/survey_rows.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/app.h"
#include "backend/message_record.h"
#include "backend/rest_client.h"
#include "calendar/survey_questions.h"
#include "engine/lifetime.h"
#include "engine/stage.h"
#include "scenes/conversation_view/answer_buttons.h"
#include "scenes/conversation_view/answer_context.h"
#include "scenes/conversation_view/answer_guard.h"
#include "scenes/conversation_view/answer_records.h"
#include "scenes/conversation_view/answer_stack.h"
#include "scenes/conversation_view/answer_tints.h"
#include "scenes/conversation_view/loaded_message.h"
#include "scenes/conversation_view/row_bubble.h"
#include "scenes/conversation_view/survey_records.h"

namespace qmv::scenes {

namespace {

namespace message = backend::message;

// As on the confirm rows: the lowest button in the line the marker takes when the row is
// measured.
constexpr double kButtonsAboveBottom = 1.55;

// In the order of surveySlots.
struct Choice {
  SurveyAnswer answer;
  engine::Color ink;
  double at;  // the button's centre side by side, as a share of the bubble's width
};
// build() pairs each choice with the slot of the same index for its label and width, so reordering
// one list without the other would put the wrong words on an answer.
constexpr std::array<Choice, 3> kChoices = {{
    {SurveyAnswer::Yes, kConfirmBlueInk, 0.25},
    {SurveyAnswer::No, kDeclineRedInk, 0.5},
    {SurveyAnswer::NotApplicable, kNotApplicableInk, 0.75},
}};

// Holds the state of one survey row. Both build() and answered() call shared_from_this(), so an
// instance must already be owned by a shared_ptr when they run; the constructor cannot do this
// work.
class SurveyRow : public std::enable_shared_from_this<SurveyRow> {
 public:
  // The answer record is made from message_, not from the parameter, which has been moved from by
  // then. This relies on message_ being declared before answerRecord_. The record is built once
  // here and reused for each press.
  SurveyRow(const AnswerContext& context, std::shared_ptr<LoadedMessage> message)
      : context_(context),
        message_(std::move(message)),
        answerRecord_(answerRecord(message_->record, context.viewerId, context.pids,
                                   context.drawnAtMs, context.app.currentUpdate)) {}

  void build(engine::Group& row, const RowBubble& bubble) {
    const double font = context_.fontSize;
    // With the bubble's bottom at 400 and a font of 20, the lowest button's top is 400 - 1.55 * 20
    // = 369.
    const double bottomTop = bubble.bottom - kButtonsAboveBottom * font;
    const bool answered = message_->record.answered;
    const double scale = row.stage().textScale();
    const std::vector<AnswerSlot> slots = surveySlots(context_.language, scale);
    const bool stacked = answersStack(row.stage().graphics(), slots, bubble.width, font, scale);
    // The stack grows upwards: with three slots the first button starts two steps above bottomTop,
    // so the last one lands exactly on it.
    const double stackTop = bottomTop - static_cast<double>(slots.size() - 1) * stackStep(font);
    for (std::size_t i = 0; i < kChoices.size(); ++i) {
      const Choice& choice = kChoices.at(i);
      const SurveyAnswer answer = choice.answer;
      const double centreX = stacked ? bubble.centreX : bubble.left() + choice.at * bubble.width;
      const double width = (stacked ? kStackedButtonWidth : slots.at(i).share) * bubble.width;
      const double top = stacked ? stackTop + static_cast<double>(i) * stackStep(font) : bottomTop;
      buttons_.push_back(
          newAnswerButton(row, {slots.at(i).label, choice.ink, centreX, top, width, font,
                                [self = shared_from_this(), answer] { self->press(answer); },
                                message_->record.dateTime}));
      // The buttons are made even for an answered message and merely hidden, so both states share
      // one layout.
      buttons_.back().setVisible(!answered);
    }
    // In the middle of the room the buttons took.
    const double middle = (stackTop + bottomTop + kAnswerButtonHeight * font) / 2;
    label_ = newStatusLabel(row, kAnsweredLabelText, kStatusGrey, bubble.centreX,
                            stacked ? middle : bottomTop + kAnswerButtonHeight * font / 2, font,
                            answered);
  }

 private:
  void press(SurveyAnswer answer) {
    // Checked before begin(), so a press that arrives while the flag is set changes nothing,
    // neither the counters nor the guard.
    if (context_.guard.callingConfirmDecline) return;
    context_.begin();
    const std::vector<long long> pids = surveyPatientIds(message_->record.text);
    if (pids.empty()) {
      // Nobody to answer for: nothing is written and the row waits, as if never pressed.
      context_.finish(true);
      return;
    }
    // Two responses are expected per patient, one for the copy and one for the record: three
    // patients make 6. Both values are set before the batch goes out, since the responses count
    // down from them, and resetting allStored_ lets a press after a failure start afresh.
    waiting_ = 2 * pids.size();
    allStored_ = true;
    const long long question = message_->record.questionID;
    // Every record of the answer in one request of the backend's batch (more only past its limit).
    std::vector<backend::BatchRequest> records;
    for (const long long pid : pids) {
      auto creations = backend::survey_answer::creations(
          surveyRecord(answerRecord_, pid, question, answer, calendar::surveyQuestionCount()),
          answered(false), answered(true));
      records.insert(records.end(), std::make_move_iterator(creations.begin()),
                     std::make_move_iterator(creations.end()));
    }
    context_.app.rest().batch(std::move(records));
  }

  // Makes the callback for one creation, tagged with whether it reports a record or its copy. It
  // goes through the lifetime's bind, and the shared reference keeps the row alive as long as the
  // callback exists.
  backend::ParseCallback answered(bool isRecord) {
    return context_.lifetime.bind(
        [self = shared_from_this(), isRecord](const backend::ParseResponse& stored) {
          self->onAnswer(isRecord, stored.ok());
        });
  }

  void onAnswer(bool isRecord, bool stored) {
    // A copy that failed leaves the answer recorded; a record that failed does not.
    if (isRecord && !stored) allStored_ = false;
    // Nothing is settled until the last response is in, so a failed record seen early still waits
    // for the others.
    if (--waiting_ > 0) return;
    context_.finish(allStored_);
    // On failure the buttons remain as they were and the message is not marked, so the viewer can
    // press again.
    if (!allStored_) return;
    message::answer(context_.app.rest(), message_->record,
                    {.onUpdate = context_.app.currentUpdate});
    for (const AnswerButton& button : buttons_) button.setVisible(false);
    showStatus(label_, kAnsweredLabelText, kStatusGrey);
  }

  AnswerContext context_;
  std::shared_ptr<LoadedMessage> message_;
  backend::visit_answer::Covid19SigConfirmation answerRecord_;
  std::vector<AnswerButton> buttons_;
  RowObject<engine::Text> label_;
  // Responses still due for the current press.
  std::size_t waiting_ = 0;
  bool allStored_ = true;
};

}  // namespace

void addSurveyControls(engine::Group& row, const RowBubble& bubble,
                       const std::shared_ptr<LoadedMessage>& message,
                       const AnswerContext& context) {
  // The local shared_ptr ends with this statement; the handlers made in build() hold the
  // references that carry the row on.
  std::make_shared<SurveyRow>(context, message)->build(row, bubble);
}

}  // namespace qmv::scenes
