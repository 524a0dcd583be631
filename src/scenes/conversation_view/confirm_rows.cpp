/*
 * Draws the Confirm and Decline buttons of a message row, asks the viewer to be sure, stores the
 * answer and updates the row. ConfirmRow builds one pair of buttons, or one per appointment; a
 * press then runs press(), sendAnswer() and recorded(), the later two from callbacks of the step
 * before. The scene's guard is taken in press() and given back on a no or in recorded(). The
 * pair's index travels along the whole chain, and index + 1 is the appointment's number in the
 * records.
 */
#include "scenes/conversation_view/confirm_rows.h"

#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "backend/message_record.h"
#include "backend/rest_client.h"
#include "engine/alerts.h"
#include "engine/graphics.h"
#include "engine/lifetime.h"
#include "engine/platform.h"
#include "engine/shapes.h"
#include "engine/stage.h"
#include "scenes/conversation_view/answer_buttons.h"
#include "scenes/conversation_view/answer_context.h"
#include "scenes/conversation_view/answer_guard.h"
#include "scenes/conversation_view/answer_records.h"
#include "scenes/conversation_view/answer_stack.h"
#include "scenes/conversation_view/answer_texts.h"
#include "scenes/conversation_view/answer_tints.h"
#include "scenes/conversation_view/appointment_notices.h"
#include "scenes/conversation_view/loaded_message.h"
#include "scenes/conversation_view/row_bubble.h"
#include "scenes/conversation_view/row_content.h"
#include "scenes/conversation_view/spoken_names.h"

namespace qmv::scenes {

namespace {

namespace message = backend::message;

// Between the two buttons of a pair, which together stand centred in the bubble, clear of its
// rounded corners.
constexpr double kPairGap = 0.01;
// A single row's (lowest) button stands this many font sizes above the bubble's bottom: in the
// line that the marker takes when the row is measured, below the text it ends.
constexpr double kButtonsAboveBottom = 1.55;
// Between an appointment's text and its pair of buttons.
constexpr double kGapBelowText = 0.15;

// The state of one drawing's controls. It must be owned by a shared_ptr before build() runs,
// because each button's closure calls for shared_from_this(), which throws otherwise. The closures
// own this object while it holds the bubble, buttons and labels only weakly, so the row and its
// controls do not keep each other alive.
class ConfirmRow : public std::enable_shared_from_this<ConfirmRow> {
 public:
  // `message` must not be null. The record is read through `message_`, not the parameter, which
  // has been moved from by then; `message_` therefore has to stay declared before `answerRecord_`
  // and `linkedAnswers_`, since members are initialised in the order of their declaration.
  ConfirmRow(const AnswerContext& context, std::shared_ptr<LoadedMessage> message,
             const RowContent& content, const RowBubble& bubble)
      : context_(context),
        message_(std::move(message)),
        several_(content.appointments >= 2),
        declineOnly_(content.declineOnly),
        bubble_(bubble.rect),
        answerRecord_(answerRecord(message_->record, context.viewerId, context.pids,
                                   context.drawnAtMs, context.app.currentUpdate)),
        messageAnswer_{.onUpdate = context.app.currentUpdate},
        linkedAnswers_(startingAnswerArray(message_->record)) {}

  void build(engine::Group& row, const RowContent& content, const RowBubble& bubble) {
    if (several_) {
      buildSeveral(row, content, bubble);
    } else {
      buildSingle(row, bubble);
    }
  }

 private:
  // On a decline-only row `confirm` and `label` stay empty, and hiding the one or showing the
  // other does nothing.
  struct Pair {
    AnswerButton confirm;
    AnswerButton decline;
    RowObject<engine::Text> label;
  };

  const message::Message& record() const { return message_->record; }
  bool hasApptTime() const { return !record().apptTime.empty(); }
  bool onReminder() const { return record().reminder == 1; }

  // `top` is the lowest button's top: a stacked Confirm stands a step above it.
  Pair newPair(engine::Group& row, const RowBubble& bubble, double top, std::size_t index,
               bool appointment, bool stacked) {
    const double font = context_.fontSize;
    const std::vector<AnswerSlot> slots =
        confirmSlots(context_.language, appointment, declineOnly_);
    // Decline is the last slot whether or not Confirm stands before it; on a decline-only row
    // front() and back() are the same slot.
    const AnswerSlot& declineSlot = slots.back();
    const std::string answers =
        answeredAppointment(record().apptTime, index, several_, record().dateTime);
    // The closure gets `index` before the pair is stored, so the caller must push the pair at
    // exactly that position in `pairs_`.
    const auto button = [&](const AnswerSlot& slot, const engine::Color& ink, double centreX,
                            double width, double at, bool confirm) {
      return newAnswerButton(
          row, {slot.label, ink, centreX, at, width, font, pressed(index, confirm), answers});
    };
    Pair pair;
    // Stacked buttons share one width and centre. Decline keeps `top` and Confirm goes up by a
    // step, so the lowest button stands at the same height in both arrangements.
    if (stacked) {
      const double width = kStackedButtonWidth * bubble.width;
      if (!declineOnly_) {
        pair.confirm = button(slots.front(), confirmInk(record()), bubble.centreX, width,
                              top - stackStep(font), true);
      }
      pair.decline = button(declineSlot, kDeclineRedInk, bubble.centreX, width, top, false);
      return pair;
    }
    const double confirmWidth = slots.front().share * bubble.width;
    const double declineWidth = declineSlot.share * bubble.width;
    const double gap = kPairGap * bubble.width;
    // In a bubble 400 wide the pair takes 180 + 4 + 192 = 376, so `left` lies 188 from the centre
    // and 12 stay free on each side.
    const double left = bubble.centreX - (confirmWidth + gap + declineWidth) / 2;
    if (!declineOnly_) {
      pair.confirm = button(slots.front(), confirmInk(record()), left + confirmWidth / 2,
                            confirmWidth, top, true);
    }
    pair.decline = button(declineSlot, kDeclineRedInk, left + confirmWidth + gap + declineWidth / 2,
                          declineWidth, top, false);
    return pair;
  }

  void buildSingle(engine::Group& row, const RowBubble& bubble) {
    const double font = context_.fontSize;
    // At font size 20 the button's top is 31 above the bubble's bottom and its height is 26, which
    // leaves 5 below it.
    const double top = bubble.bottom - kButtonsAboveBottom * font;
    engine::Stage& stage = context_.app.platform().stage();
    // The same slots and test as in stackedAnswerRoom(), which works out the extra height of the
    // row. The two must agree, or a stacked Confirm would have no room of its own and cover the
    // text.
    const bool stacked =
        answersStack(stage.graphics(), confirmSlots(context_.language, hasApptTime(), declineOnly_),
                     bubble.width, font, stage.textScale());
    Pair pair = newPair(row, bubble, top, 0, hasApptTime(), stacked);
    const bool answered = record().answered;
    if (!declineOnly_) {
      const bool confirmed = record().confirmed;
      // In the middle of the room the buttons took.
      const double middle =
          top + kAnswerButtonHeight * font / 2 - (stacked ? stackStep(font) / 2 : 0);
      // Made even while the row is unanswered, then hidden, so that an answer only has to reveal
      // it. The text is provisional until showAnswered() sets the one that fits the answer.
      pair.label = newStatusLabel(
          row,
          confirmed ? confirmedLabelText(context_.language) : declinedLabelText(context_.language),
          kStatusGrey, bubble.centreX, middle, font, answered);
    }
    pair.confirm.setVisible(!answered);
    pair.decline.setVisible(!answered);
    if (answered && bubble.rect) tintBubble(*bubble.rect, tintOfAnsweredRow(record()));
    pairs_.push_back(std::move(pair));
  }

  // Where the shown text of each appointment ends, measured once per message.
  const std::vector<double>& appointmentEnds(const RowContent& content, const RowBubble& bubble) {
    // Kept on the loaded message, so a later drawing of the row can skip the measuring. The number
    // of entries is the only test of whether they are reused.
    std::vector<double>& ends = message_->appointmentEnds;
    if (ends.size() == static_cast<std::size_t>(content.appointments)) return ends;
    ends.clear();
    engine::TextStyle style;
    style.fontSize = context_.fontSize;
    engine::Graphics& graphics = context_.app.platform().stage().graphics();
    for (int k = 0; k < content.appointments; ++k) {
      // The height serves as an offset from `textTop`, so each entry has to hold the text from the
      // message's start up to its marker, not just the appointment's own part. at() throws if
      // there are fewer texts than appointments.
      const std::string& shown = content.shownBeforeMarkers.at(static_cast<std::size_t>(k));
      ends.push_back(graphics.measureText(shown, style, bubble.textWidth).height);
    }
    return ends;
  }

  // Each pair stands just below its appointment's text as it is laid out, whatever the lines'
  // height and wrapping; the practice's texts leave blank lines after each marker for it.
  void buildSeveral(engine::Group& row, const RowContent& content, const RowBubble& bubble) {
    const double font = context_.fontSize;
    const std::vector<double>& ends = appointmentEnds(content, bubble);
    for (int k = 1; k <= content.appointments; ++k) {
      // A text that ends 120 below `textTop` puts the buttons at 123 for font size 20.
      const double top =
          bubble.textTop + ends[static_cast<std::size_t>(k) - 1] + kGapBelowText * font;
      // pairs_.size() is k - 1 here, the position this pair gets at the end of the loop body, so a
      // press finds its way back to appointment k.
      Pair pair = newPair(row, bubble, top, pairs_.size(), true, false);
      // `confirmations` is keyed by the appointment's number: no entry means not answered, 1
      // confirmed, and any other value is shown as declined.
      const auto answer = record().confirmations.find(k);
      const bool answered = answer != record().confirmations.end();
      const bool confirmed = answered && answer->second == 1;
      if (!declineOnly_) {
        pair.label =
            newStatusLabel(row,
                           confirmed ? confirmedLabelText(context_.language)
                                     : declinedLabelText(context_.language),
                           confirmed ? confirmInk(record()) : kDeclineRedInk, bubble.centreX,
                           top + kAnswerButtonHeight * font / 2, font, answered);
      }
      pair.confirm.setVisible(!answered);
      pair.decline.setVisible(!answered);
      pairs_.push_back(std::move(pair));
    }
  }

  std::function<void()> pressed(std::size_t index, bool confirm) {
    return [self = shared_from_this(), index, confirm] { self->press(index, confirm); };
  }

  void press(std::size_t index, bool confirm) {
    AnswerGuard& guard = context_.guard;
    if (guard.callingConfirmDecline || guard.showingAlert) return;
    // Both flags go up before the alert opens. `showingAlert` covers the question alone,
    // `callingConfirmDecline` everything up to the backend's reply.
    guard.callingConfirmDecline = true;
    guard.showingAlert = true;
    // `several_` is tested first, so a row of several appointments gets its own wording even
    // though `apptTime` may be filled.
    const ConfirmQuestion question = several_        ? ConfirmQuestion::OneOfSeveral
                                     : hasApptTime() ? ConfirmQuestion::Appointment
                                                     : ConfirmQuestion::Visit;
    const std::string text = confirm ? confirmAlertText(context_.language, question)
                                     : declineAlertText(context_.language);
    context_.app.platform().alerts().show(
        "", text, {kNoButtonText, yesButtonText(context_.language)},
        context_.lifetime.bind(
            [self = shared_from_this(), index, confirm](const engine::AlertResult& result) {
              // The question is over whatever the choice was; after a yes the other flag stays up
              // until finish().
              self->context_.guard.showingAlert = false;
              // Index 1 is the yes button, second in the list given to show(). Dismissing the
              // alert counts as a no: nothing is sent and the buttons stay.
              if (result.dismissed || result.index != 1) {
                self->context_.guard.callingConfirmDecline = false;
                return;
              }
              self->sendAnswer(index, confirm);
            }));
  }

  void sendAnswer(std::size_t index, bool confirm) {
    // The guard flag is already up from press(); this adds the busy indicator, and recorded() ends
    // both through finish().
    context_.begin();
    // A copy, so that `answerRecord_` stays as drawn for the other appointments and for another
    // try after a failure.
    backend::visit_answer::Covid19SigConfirmation answer = answerRecord_;
    answer.confirmed = confirm ? 1 : 0;
    backend::visit_answer::createAnswer(
        context_.app.rest(), answer,
        context_.lifetime.bind(
            [self = shared_from_this(), index, confirm](const backend::ParseResponse& stored) {
              self->recorded(index, confirm, stored.ok());
            }));
  }

  void recorded(std::size_t index, bool confirm, bool stored) {
    // Runs before the test, so a failure releases the guard too. The row then keeps its buttons
    // and nothing below is sent or shown.
    context_.finish(stored);
    if (!stored) return;
    const int k = static_cast<int>(index) + 1;
    backend::RestClient& rest = context_.app.rest();
    // Kept across the presses of this drawing: each writes the appointments answered before.
    messageAnswer_.confirmed = confirm;
    if (several_) {
      // After confirming appointment 1 and declining 2, the entries are 1 for the first and 0 for
      // the second, while `confirmed` is false: it follows the latest press only.
      messageAnswer_.confirmations[k] = confirm ? 1 : 0;
      // Only a confirmed appointment gets this record; a decline travels in `confirmations` and in
      // the linked message's array.
      if (confirm) {
        backend::visit_answer::createSaturdayAnswer(
            rest, satApptConfirmation(answerRecord_, record(), k));
      }
    }
    message::answer(rest, message_->record, messageAnswer_);
    updateLinkedMessage(k, confirm);

    showAnswered(pairs_.at(index), confirm);
    // Only reminders with a time notify the therapist. Of several appointments the notice names
    // just the one answered: "10:30" for k = 2 in "9:00 and 10:30". If `apptTime` has no such
    // piece, no notice goes out.
    if (onReminder() && hasApptTime()) {
      const std::string time = several_ ? appointmentTime(record(), k) : record().apptTime;
      if (!time.empty()) {
        sendAppointmentNotices(rest, record(), time, confirm, answerRecord_.dateTime,
                               context_.app.platform().loop().now(), context_.app.currentUpdate);
      }
    }
    // The row may have been released while the backend worked. The answer and its notices do not
    // depend on it; only the tint is skipped.
    if (engine::Rect* bubble = bubble_.get()) {
      tintBubble(*bubble, several_ ? tintAfterAppointmentAnswer(record(), confirm)
                                   : tintAfterSingleAnswer(record(), confirm));
    }
  }

  // Passes the answer on to the message that `sigObjID` names, if there is one. A confirmation, or
  // the answer to a single row, sends `confirmed` without filling `answerArray`.
  void updateLinkedMessage(int k, bool confirm) {
    const std::string& linked = record().sigObjID;
    if (linked.empty()) return;
    message::Answer answer{.confirmed = confirm, .onUpdate = context_.app.currentUpdate};
    if (several_ && !confirm) {
      // Kept across the presses of this drawing, so a second decline keeps the first one's.
      markDeclined(linkedAnswers_, k);
      // Starting from eight entries of -1, declining appointment 2 and then 3 sends 0 in the
      // second and third places the second time, and -1 in the others.
      answer.answerArray = linkedAnswers_;
    }
    message::answerStored(context_.app.rest(), linked, answer);
  }

  void showAnswered(const Pair& pair, bool confirm) {
    pair.confirm.setVisible(false);
    pair.decline.setVisible(false);
    const std::string text =
        confirm ? confirmedLabelText(context_.language) : declinedLabelText(context_.language);
    // The same choice of ink as in buildSingle() and buildSeveral(), so the label looks alike when
    // the row is drawn again. Change them together.
    const engine::Color ink =
        !several_ ? kStatusGrey : (confirm ? confirmInk(record()) : kDeclineRedInk);
    showStatus(pair.label, text, ink);
  }

  // A copy, but `app`, `guard` and `lifetime` in it are references: the flags set through it are
  // the scene's own.
  AnswerContext context_;
  std::shared_ptr<LoadedMessage> message_;
  bool several_;
  bool declineOnly_;
  RowObject<engine::Rect> bubble_;
  backend::visit_answer::Covid19SigConfirmation answerRecord_;
  // The fields gather across the presses of one drawing: the update for a second appointment
  // still carries the first one's answer.
  message::Answer messageAnswer_;
  std::vector<long long> linkedAnswers_;
  // Position i belongs to appointment i + 1. The buttons' closures hold these positions, so pairs
  // may be appended but not removed or reordered.
  std::vector<Pair> pairs_;
};

}  // namespace

// `message` must not be null; addAnswerControls() tests it before calling.
void addConfirmDeclineControls(engine::Group& row, const RowBubble& bubble,
                               const RowContent& content,
                               const std::shared_ptr<LoadedMessage>& message,
                               const AnswerContext& context) {
  // The buttons hold the controls' state, so it lasts as long as the drawn row; an answer in
  // progress holds it until the backend has answered.
  std::make_shared<ConfirmRow>(context, message, content, bubble)->build(row, content, bubble);
}

}  // namespace qmv::scenes
