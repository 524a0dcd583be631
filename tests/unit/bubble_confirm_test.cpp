/*
 * Drives the Confirm and Decline buttons of message rows from the press, through the question, to
 * the records, pushes and notices that reach the fake backend. The builders at the top make the
 * messages, AnswerPhone opens a conversation with them, and each row test presses a button by its
 * label and then reads back the row and the backend. Answering with yes() carries the answer
 * through to storage, while choose(1) leaves the write open until the backend serves it, which is
 * how the tests get in between. The AnswerRecords tests at the end call the record helpers
 * directly, without a phone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "answer_rows_driver.h"
#include "bubble_test_phone.h"
#include "engine/activity_indicator.h"
#include "scenes/conversation_view/answer_records.h"
#include "scenes/conversation_view/answer_tints.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::AnswerPhone;
using testing::AnswerRowsDriver;
using testing::BubbleTestPhone;
using testing::FakeBackend;
using testing::incomingText;
using testing::Match;

// The phone's clock, as the records stamp the drawing of a row.
constexpr const char* kDrawnDateTime = "11/14/23, 4:13 PM";

// The three answer tints are translucent at 0.4, while the plain grey is opaque. The comparisons
// include the alpha, so a tint with the right hue and another strength would fail.
const engine::Color kGreen = engine::Color::rgb255(7, 145, 25, 0.4);
const engine::Color kRed = engine::Color::rgb255(255, 0, 0, 0.4);
const engine::Color kBlue = engine::Color::rgb255(20, 124, 249, 0.4);
const engine::Color kUntinted = engine::Color::rgb255(240, 240, 240);

// A single appointment: one button marker in the text and one time in apptTime. The extra fields
// are merged last, so they replace a default of the same name; passing saturdayReminder 1, for
// instance, overrides the 0 here.
json reminder(const std::string& id, int minute, const json& extra = json::object()) {
  json fields = {{"reminder", 1},          {"apptTime", "Thursday 4:00 PM"}, {"fromTID", 12},
                 {"ptName", "Sofía Peña"}, {"saturdayReminder", 0},          {"pid", 1001}};
  fields.update(extra);
  return incomingText(id, minute,
                      "Appointment Reminder:\n\n\n\nSofía has therapy on Thursday at 4:00 "
                      "PM.\naddconfirmdeclinebuttons",
                      fields);
}

// A visit to confirm with a signature, of kind 2 unless extra says otherwise. It has no apptTime,
// and the rows word their Confirm button by that, so adding one here would change the labels the
// tests press.
json visit(const std::string& id, int minute, const json& extra = json::object()) {
  json fields = {{"signatureConfirmation", 2}};
  fields.update(extra);
  return incomingText(id, minute,
                      "Visit Confirmation:\n\n\n\nPlease confirm today's visit.\n"
                      "addconfirmdeclinebuttons",
                      fields);
}

// Three markers in the text give three pairs of buttons, and apptTime holds their times joined by
// " and " in the same order. An answer finds its time by position, so the second pair belongs to
// Wednesday; keep text and times in step when changing either.
json threeAppointments(const std::string& id, int minute, const json& extra = json::object()) {
  json fields = {{"reminder", 1},
                 {"apptTime", "Monday 3:30 PM and Wednesday 3:30 PM and Friday 3:30 PM"},
                 {"fromTID", 12},
                 {"ptName", "Sofía Peña"},
                 {"saturdayReminder", 0}};
  fields.update(extra);
  return incomingText(id, minute,
                      "Appointment Reminder:\n\n\n\nMonday 3:30 PMaddconfirmdeclinebuttons\n\n\n"
                      "Wednesday 3:30 PMaddconfirmdeclinebuttons\n\n\nFriday 3:30 "
                      "PMaddconfirmdeclinebuttons\n\n\nSee you soon!",
                      fields);
}

// An empty language shows both languages at once. Each combination is spelled out in full because
// the wording depends on the kind as well as the language: Spanish has "Aceptar" for an
// appointment but "Aceptar/Registrar" for a visit.
TEST(ConfirmRows, EveryButtonAlertAndLabelInTheThreeForms) {
  // Left unscoped so that std::to_string accepts the value in the trace; a failing visit is
  // reported as kind 1.
  enum Kind { Appointment, Visit, Several };
  const struct {
    const char* lang;
    Kind kind;
    const char* confirm;
    const char* decline;
    const char* confirmQuestion;
    const char* declineQuestion;
    const char* yes;
    const char* confirmed;
    const char* declined;
  } cases[] = {
      {"", Appointment, "Confirm/Aceptar", "Decline/Rechazar",
       "Confirm the appointment?\n¿Aceptar la cita?", "Decline this visit?\n¿Rechazar esta visita?",
       "Yes/Sí", "CONFIRMED/ACEPTADO", "DECLINED/RECHAZADO"},
      {"spanish", Appointment, "Aceptar", "Rechazar", "¿Aceptar la cita?", "¿Rechazar esta visita?",
       "Sí", "ACEPTADO", "RECHAZADO"},
      {"english", Appointment, "Confirm", "Decline", "Confirm the appointment",
       "Decline this visit?", "Yes", "CONFIRMED", "DECLINED"},
      {"", Visit, "Confirm/Aceptar", "Decline/Rechazar",
       "Confirm this visit and register the signature?\n¿Aceptar esta visita y registrar la "
       "firma?",
       "Decline this visit?\n¿Rechazar esta visita?", "Yes/Sí", "CONFIRMED/ACEPTADO",
       "DECLINED/RECHAZADO"},
      {"spanish", Visit, "Aceptar/Registrar", "Rechazar",
       "¿Aceptar esta visita y registrar la firma?", "¿Rechazar esta visita?", "Sí", "ACEPTADO",
       "RECHAZADO"},
      {"english", Visit, "Confirm/Register", "Decline",
       "Confirm this visit and register the signature?", "Decline this visit?", "Yes", "CONFIRMED",
       "DECLINED"},
      {"", Several, "Confirm/Aceptar", "Decline/Rechazar",
       "Confirm the appointment\n¿Aceptar la cita?", "Decline this visit?\n¿Rechazar esta visita?",
       "Yes/Sí", "CONFIRMED/ACEPTADO", "DECLINED/RECHAZADO"},
      {"spanish", Several, "Aceptar", "Rechazar", "¿Aceptar la cita?", "¿Rechazar esta visita?",
       "Sí", "ACEPTADO", "RECHAZADO"},
      {"english", Several, "Confirm", "Decline", "Confirm the appointment?", "Decline this visit?",
       "Yes", "CONFIRMED", "DECLINED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " kind " + std::to_string(c.kind));
    const auto make = [&](const std::string& id, int minute) {
      return c.kind == Appointment ? reminder(id, minute)
             : c.kind == Visit     ? visit(id, minute)
                                   : threeAppointments(id, minute);
    };
    // Two messages of the same kind, since an answered pair loses its buttons: row 0 is confirmed
    // and row 1 declined.
    AnswerPhone ana(json::array({make("a", 1), make("b", 2)}), c.lang);
    const auto buttons = ana.rows.shownButtons(0);
    // Three appointments show six buttons and the other kinds two, so this asks for at least the
    // pair that is read next, and stops before an index could run past the end.
    ASSERT_GE(buttons.size(), 2u);
    EXPECT_EQ(buttons[0], c.confirm);
    EXPECT_EQ(buttons[1], c.decline);
    EXPECT_TRUE(ana.rows.shownStatus(0).empty());

    ASSERT_TRUE(ana.rows.press(0, c.confirm));
    ASSERT_NE(ana.rows.question(), nullptr);
    EXPECT_EQ(ana.rows.question()->title, "");
    EXPECT_EQ(ana.rows.question()->message, c.confirmQuestion);
    // NO comes first and yes second. Tests that call choose(0) or choose(1) depend on this order.
    EXPECT_EQ(ana.rows.question()->buttons, (std::vector<std::string>{"NO", c.yes}));
    ana.yes();
    // Exactly one status, even for three appointments, where the two unanswered pairs keep their
    // buttons.
    EXPECT_EQ(ana.rows.shownStatusTexts(0), std::vector<std::string>{c.confirmed});

    ASSERT_TRUE(ana.rows.press(1, c.decline));
    ASSERT_NE(ana.rows.question(), nullptr);
    EXPECT_EQ(ana.rows.question()->message, c.declineQuestion);
    ana.yes();
    EXPECT_EQ(ana.rows.shownStatusTexts(1), std::vector<std::string>{c.declined});
  }
}

TEST(ConfirmRows, ConfirmAndDeclineLabelsCarryTheirColours) {
  // With no language given the buttons are in English, which is why plain "Confirm" finds them
  // below.
  AnswerPhone ana(json::array({reminder("r", 1), visit("v", 2), threeAppointments("s", 3)}));
  const auto inkOf = [&](std::size_t row, std::size_t button) {
    return ana.rows.controls(row).at(button).label->color();
  };
  EXPECT_EQ(inkOf(0, 0), kReminderGreenInk) << "Confirm on a reminder";
  EXPECT_EQ(inkOf(1, 0), kConfirmBlueInk) << "Confirm on a visit";
  EXPECT_EQ(inkOf(1, 1), kDeclineRedInk) << "Decline";

  ana.rows.press(0, "Confirm");
  ana.yes();
  // The last argument counts, from zero, among the buttons of that label still on the row. Once
  // the first pair is answered and gone, "Decline" with 1 is therefore Friday's and not
  // Wednesday's.
  ana.rows.press(2, "Confirm", 0);
  ana.yes();
  ana.rows.press(2, "Decline", 1);
  ana.yes();
  // A lone appointment turns its status grey, whereas a row of several keeps the colour of the
  // button that was pressed, so that the answers can be told apart.
  EXPECT_EQ(ana.rows.shownStatus(0).at(0)->color(), kStatusGrey);
  const auto several = ana.rows.shownStatus(2);
  ASSERT_EQ(several.size(), 2u);
  EXPECT_EQ(several[0]->color(), kReminderGreenInk) << "confirmed, Confirm colour";
  EXPECT_EQ(several[1]->color(), kDeclineRedInk) << "declined, red";
}

// The tint set by the answer and the tint chosen when the row is drawn again come out separately
// and may differ. A confirmed visit of kind 2 turns blue at once and green on the next drawing; of
// kind 1 it turns blue and then goes back to grey.
TEST(ConfirmRows, TheBubbleTintAfterEachAnswerAndWhenTheAnsweredRowIsDrawnAgain) {
  const struct {
    const char* name;
    json message;
    std::optional<bool> confirm;  // nothing: the row is loaded answered
    // Filled in exactly where confirm is, so the dereference after an answer has a value. Rows
    // loaded answered have no moment of answering and check the drawing alone.
    std::optional<engine::Color> after;
    engine::Color drawn;
  } cases[] = {
      {"reminder confirmed", reminder("m", 1), true, kGreen, kGreen},
      {"reminder declined", reminder("m", 1), false, kRed, kRed},
      {"visit 1 confirmed", visit("m", 1, {{"signatureConfirmation", 1}}), true, kBlue, kUntinted},
      {"visit 1 declined", visit("m", 1, {{"signatureConfirmation", 1}}), false, kUntinted,
       kUntinted},
      {"visit 2 confirmed", visit("m", 1), true, kBlue, kGreen},
      {"visit 2 declined", visit("m", 1), false, kRed, kRed},
      {"appointment of several on a visit 2 confirmed",
       threeAppointments("m", 1, {{"reminder", 0}, {"signatureConfirmation", 2}}), true, kBlue,
       kUntinted},
      {"appointment of several on a visit 2 declined",
       threeAppointments("m", 1, {{"reminder", 0}, {"signatureConfirmation", 2}}), false, kRed,
       kUntinted},
      {"appointment of several on a reminder", threeAppointments("m", 1), true, kUntinted,
       kUntinted},
      {"answered reminder loaded", reminder("m", 1, {{"answered", true}, {"confirmed", false}}),
       std::nullopt, std::nullopt, kRed},
      {"answered visit 2 loaded",
       visit("m", 1, {{"answered", true}, {"confirmed", true}, {"reminder", 1}}), std::nullopt,
       std::nullopt, kGreen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerPhone ana(json::array({c.message}));
    if (c.confirm) {
      // The label must match the button exactly, and a message without apptTime reads
      // "Confirm/Register" instead of "Confirm". Decline reads the same for both.
      const bool visit = !c.message.contains("apptTime");
      ASSERT_TRUE(ana.rows.press(0, !*c.confirm ? "Decline"
                                    : visit     ? "Confirm/Register"
                                                : "Confirm"));
      ana.yes();
      EXPECT_EQ(ana.rows.bubbleFill(0), *c.after);
    }
    // Builds the row again from the message the phone keeps, so this checks what the answer left
    // in the message and not merely the colour painted on the old bubble.
    ana.phone.table().reloadData();
    EXPECT_EQ(ana.rows.bubbleFill(0), c.drawn);
  }
}

// A picture above the row that arrives late lays the rows out again: a row drawn anew while its
// answer is asked or stored still shows the answer once the backend has it.
TEST(ConfirmRows, ARowDrawnAgainWhileItsAnswerIsOnItsWayShowsTheAnswer) {
  // Sent a minute before the message under test, so it is row 0 and its picture changes the layout
  // above row 1.
  const json signedVisit = incomingText("sig", 1, "Visit Confirmation: signed",
                                        {{"signatureConfirmation", 1},
                                         {"imgFile", {{"__type", "File"}, {"name", "sig.png"}}},
                                         {"imgURL", "http://files.test/sig.png"}});
  // A survey answer is sent by the press itself, with no question in between. Its case therefore
  // has asked false, and its picture can come only while the answer is being stored.
  const json survey = incomingText(
      "q", 2, "Survey Question:\n\n\n\nDo you enjoy the sessions?\naddSurveyQuestionPID:1001",
      {{"survey", 1}, {"questionID", 9}});
  const struct {
    const char* name;
    json message;
    const char* button;
    bool asked;       // the answer is asked before it is stored
    bool whileAsked;  // the picture comes while the question is open, else while it is stored
    const char* status;
  } cases[] = {
      {"a reminder, the picture while asked", reminder("r", 2), "Confirm", true, true, "CONFIRMED"},
      {"a reminder, the picture while stored", reminder("r", 2), "Confirm", true, false,
       "CONFIRMED"},
      {"a survey question, the picture while stored", survey, "YES", false, false,
       "Answered/Contestado"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerPhone ana(json::array({signedVisit, c.message}));
    BubbleTestPhone& phone = ana.phone;
    // Taken before the press, while the picture is still being fetched; the response is held back
    // until the case calls for it.
    const auto download = phone.pending({"GET", "http://files.test/sig.png"});
    // Stands in for the finished download. The response body is empty, so a real picture is first
    // copied to the path the request named, and the 200 comes after it, when the file can be read.
    // The final check makes sure the picture was really taken up, since otherwise no new layout
    // would have been tested.
    const auto pictureArrives = [&] {
      const auto& requests = phone.http.requests();
      const auto sent = std::find_if(requests.begin(), requests.end(),
                                     [&](const auto& s) { return s.id == download; });
      std::filesystem::copy_file(std::string(QMV_SOURCE_DIR) + "/assets/visit_icon.png",
                                 sent->request.downloadPath);
      phone.respond(download, 200, "");
      ASSERT_TRUE(phone.scene().messages().front()->rowHoldsImage);
    };
    ASSERT_TRUE(ana.rows.press(1, c.button));
    // The order is the test. For a reminder with the picture while asked: press, picture,
    // choose(1), serve. With the picture while stored: press, choose(1), picture, serve. Calling
    // yes() here would finish the writes and leave no gap for the picture.
    if (c.whileAsked) pictureArrives();
    if (c.asked) ana.rows.choose(1);
    if (!c.whileAsked) pictureArrives();
    phone.backend.serve(Match::writes());
    EXPECT_TRUE(ana.rows.shownButtons(1).empty());
    EXPECT_EQ(ana.rows.shownStatusTexts(1), std::vector<std::string>{c.status});
  }
}

// Follows one answer among three through all it touches: the answer record, the message itself,
// the message it links to and the row. It then answers another of the three to see that the first
// is kept.
TEST(ConfirmRows, DecliningTheSecondOfThreeAppointments) {
  // The linked message is sent at minute 0, so it becomes row 0 although it is listed second, and
  // the three appointments are row 1.
  AnswerPhone ana(json::array({threeAppointments("m", 1, {{"sigObjID", "linked"}}),
                               incomingText("linked", 0, "Visit Confirmation: linked")}));
  ASSERT_EQ(ana.rows.shownButtons(1), (std::vector<std::string>{"Confirm", "Decline", "Confirm",
                                                                "Decline", "Confirm", "Decline"}));
  ASSERT_TRUE(ana.rows.press(1, "Decline", 1));
  ana.yes();

  const auto answers = ana.phone.backend.records(backend::visit_answer::kClass);
  ASSERT_EQ(answers.size(), 1u);
  // The answer record holds the number 0 for declined, while the message's own confirmed field,
  // checked below, is a boolean.
  EXPECT_EQ(answers.begin()->second.at("confirmed"), 0);
  const json& message = ana.stored("Message", "m");
  // The numbered fields count appointments from 1, so the second one writes confirmation2. The
  // fallback of -1 makes a missing field fail instead of passing as declined.
  EXPECT_EQ(message.value("confirmation2", -1), 0);
  EXPECT_FALSE(message.contains("confirmation1"));
  EXPECT_FALSE(message.contains("confirmation3"));
  // The fallbacks here and for the linked message are the opposite of the expected values, so a
  // field that was never written fails the check.
  EXPECT_EQ(message.value("confirmed", true), false);
  EXPECT_EQ(message.value("answered", false), true);
  EXPECT_EQ(message.value("read", false), true);
  const json& linked = ana.stored("Message", "linked");
  // The linked message had no answers of its own, so it starts with eight slots of -1, meaning
  // unanswered, and the second slot becomes 0 for declined.
  EXPECT_EQ(linked.at("answerArray"), json({-1, 0, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(linked.value("confirmed", true), false);
  EXPECT_EQ(linked.value("answered", false), true);
  EXPECT_EQ(linked.value("read", false), true);
  // Declining leaves this class empty; confirming the Friday appointment further down adds its one
  // record.
  EXPECT_TRUE(ana.phone.backend.records(backend::visit_answer::kSaturdayClass).empty());
  EXPECT_EQ(ana.rows.shownButtons(1),
            (std::vector<std::string>{"Confirm", "Decline", "Confirm", "Decline"}))
      << "the other two pairs are untouched";
  EXPECT_EQ(ana.rows.shownStatusTexts(1), std::vector<std::string>{"DECLINED"});

  // The third, in the same drawing: the update still carries the second's answer.
  ASSERT_TRUE(ana.rows.press(1, "Confirm", 1));
  ana.yes();
  // Both updates in the order they were sent, the decline first and the confirmation second.
  const auto updates = ana.sent(Match::update("Message", "m"));
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[1].body.value("confirmation2", -1), 0);
  EXPECT_EQ(updates[1].body.value("confirmation3", -1), 1);
  const auto saturday = ana.phone.backend.records(backend::visit_answer::kSaturdayClass);
  ASSERT_EQ(saturday.size(), 1u);
  const json& record = saturday.begin()->second;
  EXPECT_EQ(record.at("apptTime"), "Friday 3:30 PM");
  EXPECT_EQ(record.at("parentID"), 501);
  EXPECT_EQ(record.at("MDate"), "2023-11-14");
  EXPECT_EQ(record.at("dateTime"), kDrawnDateTime);
  // One push for each of the two answers, so the last one is about Friday.
  EXPECT_EQ(ana.phone.backend.pushes().size(), 2u);
  EXPECT_EQ(ana.phone.backend.pushes().back().at("data").at("alert"),
            "Appointment at Friday 3:30 PM has been confirmed");
  EXPECT_EQ(ana.rows.shownStatusTexts(1), (std::vector<std::string>{"DECLINED", "CONFIRMED"}));

  // Drawn again, the row shows both answers from the message it keeps.
  ana.phone.table().reloadData();
  EXPECT_EQ(ana.rows.shownButtons(1), (std::vector<std::string>{"Confirm", "Decline"}));
  EXPECT_EQ(ana.rows.shownStatusTexts(1), (std::vector<std::string>{"DECLINED", "CONFIRMED"}));
}

// The push and the stored notice are separate. A Saturday reminder drops the push but still leaves
// the therapist a notice, so the notice is checked in each case and the push only where one is
// due.
TEST(ConfirmRows, AReminderAnswerTellsTheTherapistAndASaturdayOneSendsNoPush) {
  const struct {
    int saturday;
    bool confirm;
    const char* push;  // "" for none
    const char* notice;
  } cases[] = {
      {0, true, "Appointment at Thursday 4:00 PM has been confirmed",
       "Appointment for Sofía Peña on Thursday 4:00 PM has been confirmed"},
      {0, false, "Appointment at Thursday 4:00 PM has been declined",
       "Appointment for Sofía Peña on Thursday 4:00 PM has been declined"},
      {1, true, "", "Appointment for Sofía Peña on Thursday 4:00 PM has been confirmed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    AnswerPhone ana(json::array({reminder("r", 1, {{"saturdayReminder", c.saturday}})}));
    ASSERT_TRUE(ana.rows.press(0, c.confirm ? "Confirm" : "Decline"));
    ana.yes();

    const auto& pushes = ana.phone.backend.pushes();
    // Wrapped in a string because comparing the two char pointers would compare addresses and not
    // the text.
    if (std::string(c.push).empty()) {
      EXPECT_TRUE(pushes.empty());
    } else {
      ASSERT_EQ(pushes.size(), 1u);
      // The channel is built from the reminder's fromTID: 12 gives therapist12. The same number is
      // the receiver of the notice below.
      EXPECT_EQ(pushes[0].at("where"), json({{"channels", "therapist12"}}));
      EXPECT_EQ(
          pushes[0].at("data"),
          json({{"alert", c.push}, {"sound", "tts_voice_message.mp3"}, {"badge", "Increment"}}));
    }
    const auto notices = ana.sent(Match::create("Message"));
    ASSERT_EQ(notices.size(), 1u);
    json expected = {{"senderID", 156},
                     {"receiverID", 12},
                     {"text", c.notice},
                     {"senderName", "Tamsorn Therapy Services"},
                     {"dateTime", kDrawnDateTime},
                     {"read", false},
                     {"MDate", "2023-11-14"},
                     {"onUpdate", 1.56}};
    // The whole body is compared, so an added field fails here as surely as a missing or changed
    // one.
    EXPECT_EQ(notices[0].body, expected);
    const auto copies = ana.phone.backend.records("Message1");
    ASSERT_EQ(copies.size(), 1u);
    json copy = copies.begin()->second;
    // The backend stamps these three on what it stores; without them the copy must equal the
    // notice field for field.
    for (const char* field : {"objectId", "createdAt", "updatedAt"}) copy.erase(field);
    EXPECT_EQ(copy, expected);
  }
}

TEST(ConfirmRows, TheNoticesCopyWaitsForTheStoredNotice) {
  AnswerPhone ana(json::array({reminder("r", 1)}));
  // Fails the notice alone and leaves the answer's other writes to succeed. It has to be set
  // before the press, because yes() runs the writes straight through.
  ana.phone.backend.intercept(Match::create("Message"), FakeBackend::Reply::networkFailure());
  ana.rows.press(0, "Confirm");
  ana.yes();
  // One attempt was made and not repeated, and as it failed, the copy in Message1 was never sent.
  EXPECT_EQ(ana.sent(Match::create("Message")).size(), 1u);
  EXPECT_TRUE(ana.sent(Match::create("Message1")).empty());
}

TEST(ConfirmRows, AReminderWithoutTimeIsAnsweredAndTintedButTellsNobody) {
  json untimed = reminder("r", 1);
  untimed.erase("apptTime");
  AnswerPhone ana(json::array({untimed}));
  // Without a time the button reads "Confirm/Register" even though the message is a reminder, so
  // the wording follows apptTime. The green tint below still follows the reminder field.
  ASSERT_TRUE(ana.rows.press(0, "Confirm/Register"));
  ana.yes();
  EXPECT_EQ(ana.stored("Message", "r").value("answered", false), true);
  EXPECT_EQ(ana.rows.bubbleFill(0), kGreen);
  EXPECT_TRUE(ana.phone.backend.pushes().empty());
  EXPECT_TRUE(ana.sent(Match::create("Message")).empty());
  EXPECT_TRUE(ana.sent(Match::create("Message1")).empty());
}

TEST(ConfirmRows, NoInTheQuestionLeavesEveryButtonUsable) {
  AnswerPhone ana(json::array({reminder("r", 1), visit("v", 2)}));
  ASSERT_TRUE(ana.rows.press(0, "Confirm"));
  ana.rows.choose(0);
  EXPECT_TRUE(ana.phone.alerts().empty());
  EXPECT_TRUE(ana.sent(Match::create(backend::visit_answer::kClass)).empty());
  // The activity indicator belongs to the sending of an answer, so after NO it must not be left
  // on.
  EXPECT_FALSE(ana.phone.platform->activity().isOn());
  EXPECT_EQ(ana.rows.shownButtons(0), (std::vector<std::string>{"Confirm", "Decline"}));
  EXPECT_EQ(ana.rows.shownButtons(1), (std::vector<std::string>{"Confirm/Register", "Decline"}));
  ASSERT_TRUE(ana.rows.press(1, "Decline"));
  EXPECT_EQ(ana.phone.alerts().size(), 1u) << "another row asks again";
  // The open question has to be closed first, since presses do nothing while one is on the screen.
  ana.rows.choose(0);
  ASSERT_TRUE(ana.rows.press(0, "Decline"));
  EXPECT_EQ(ana.phone.alerts().size(), 1u) << "and so does the same one";
}

// One answer at a time holds for the whole conversation and not for each row: from the opening of
// the question until the writes are served, presses on other rows are ignored too.
TEST(ConfirmRows, ASecondPressWhileAnAnswerIsInProgressDoesNothing) {
  AnswerPhone ana(
      json::array({reminder("r", 1), visit("v", 2),
                   incomingText("q", 3, "Survey Question: Happy?addSurveyQuestionPID:1001",
                                {{"survey", 1}, {"questionID", 4}})}));
  ASSERT_TRUE(ana.rows.press(0, "Confirm"));
  ana.rows.press(1, "Decline");
  EXPECT_EQ(ana.phone.alerts().size(), 1u) << "not while the question is open";
  // Chosen without serving the backend, so the answer stays under way for the presses that follow.
  ana.rows.choose(1);
  ASSERT_EQ(ana.phone.backend.open(Match::create(backend::visit_answer::kClass)).size(), 1u);
  EXPECT_TRUE(ana.phone.platform->activity().isOn());

  // Three ways in are tried: another row, the same row, and a survey button. The survey asks no
  // question, so an empty alert list proves nothing for it, and its own record is checked as well.
  ana.rows.press(1, "Decline");
  ana.rows.press(0, "Decline");
  ana.rows.press(2, "YES");
  EXPECT_TRUE(ana.phone.alerts().empty());
  EXPECT_EQ(ana.sent(Match::create(backend::visit_answer::kClass)).size(), 1u);
  EXPECT_TRUE(ana.sent(Match::create("Client2022Survey1")).empty());

  ana.phone.backend.serve(Match::writes());
  EXPECT_FALSE(ana.phone.platform->activity().isOn());
  ASSERT_TRUE(ana.rows.press(1, "Decline"));
  EXPECT_EQ(ana.phone.alerts().size(), 1u) << "the next answer may start";
}

// The answer record is written first and the rest depends on it. When it fails, the message, the
// push and the notice must all be left alone, or the row would look answered with nothing stored
// behind it.
TEST(ConfirmRows, AnAnswerTheBackendDidNotStoreKeepsTheButtonsAndSaysSo) {
  AnswerPhone ana(json::array({reminder("r", 1, {{"sigObjID", "linked"}})}), "spanish");
  ana.phone.backend.intercept(Match::create(backend::visit_answer::kClass),
                              FakeBackend::Reply::networkFailure());
  ASSERT_TRUE(ana.rows.press(0, "Aceptar"));
  ana.yes();

  EXPECT_FALSE(ana.phone.platform->activity().isOn());
  ASSERT_EQ(ana.phone.alerts().size(), 1u);
  EXPECT_EQ(ana.phone.alerts()[0].message,
            "Su respuesta no se registró. Por favor, responda otra vez.");
  // Matches an update of any message, so the linked one is covered along with the reminder.
  EXPECT_TRUE(ana.sent(Match::update("Message")).empty()) << "nothing is marked answered";
  EXPECT_TRUE(ana.phone.backend.pushes().empty());
  EXPECT_TRUE(ana.sent(Match::create("Message")).empty());
  EXPECT_FALSE(ana.stored("Message", "r").contains("answered"));
  EXPECT_EQ(ana.rows.shownButtons(0), (std::vector<std::string>{"Aceptar", "Rechazar"}));
  EXPECT_TRUE(ana.rows.shownStatus(0).empty());
  EXPECT_EQ(ana.rows.bubbleFill(0), kUntinted);

  // Closes the failure alert, so that the text read next comes from a newly opened question.
  ana.rows.choose(0);
  ASSERT_TRUE(ana.rows.press(0, "Aceptar"));
  EXPECT_EQ(ana.rows.question()->message, "¿Aceptar la cita?") << "the answer can be given again";
}

// A picture that arrives while an answer is on its way lays the rows out again: the answered row
// must not come back with its buttons once the backend holds the answer.
TEST(ConfirmRows, APictureArrivingWhileAnAnswerIsOnItsWayLeavesTheRowAnswered) {
  AnswerPhone ana(
      json::array({reminder("r", 1), visit("signed", 2,
                                           {{"imgFile", {{"__type", "File"}, {"name", "sig.png"}}},
                                            {"imgURL", "http://files.test/sig.png"}})}));
  // Here the picture belongs to the row below, while the answered reminder is row 0. The question
  // is answered before the picture comes.
  ASSERT_TRUE(ana.rows.press(0, "Confirm"));
  ana.rows.choose(1);
  // Makes sure the write is still open; had it finished already, the picture would arrive too late
  // to test anything.
  ASSERT_EQ(ana.phone.backend.open(Match::create(backend::visit_answer::kClass)).size(), 1u);

  const auto download = ana.phone.pending({"GET", "http://files.test/sig.png"});
  for (const auto& sent : ana.phone.http.requests()) {
    if (sent.id == download) {
      std::filesystem::copy_file(std::string(QMV_SOURCE_DIR) + "/assets/visit_icon.png",
                                 sent.request.downloadPath);
    }
  }
  ana.phone.respond(download, 200, "");
  ASSERT_TRUE(ana.phone.scene().messages()[1]->rowHoldsImage);

  ana.phone.backend.serve(Match::writes());
  EXPECT_TRUE(ana.stored("Message", "r").value("answered", false));
  EXPECT_TRUE(ana.rows.shownButtons(0).empty()) << "the row shows its buttons again";
}

// Set up on the bare phone because the reader is the therapist, who opens the conversation with
// the parent and so sees the reminder from the sending side.
TEST(ConfirmRows, OnlyTheReceiverOfAMessageAnswersIt) {
  BubbleTestPhone phone;
  phone.signInAsTherapist();
  phone.backend.add("Message", reminder("r", 1));
  phone.open(BubbleTestPhone::kParent, "parent");
  phone.backend.serve(Match::query("Message"));
  // An empty conversation would show no buttons either, so the row has to be there before their
  // absence means anything.
  ASSERT_EQ(phone.scene().messages().size(), 1u);
  EXPECT_TRUE(AnswerRowsDriver(phone).controls(0).empty()) << "the writer sees no buttons";
}

// The child's number comes from the message when it has one, even as the text "1004"; otherwise
// from the first of the given pids; and with neither the record has no pid. So 1003 wins over 1001
// and 1002, and without it 1001 is taken.
TEST(AnswerRecords, TheAnswerRecordOfADrawing) {
  const std::int64_t drawnAt = 1'700'000'000'000;  // 14 November 2023, 16:13 in Chicago
  const struct {
    json message;
    std::vector<long long> pids;
    std::optional<long long> pid;
  } cases[] = {
      {{{"MDate", "2023-11-13"}, {"pid", 1003}}, {1001, 1002}, 1003},
      {{{"MDate", "2023-11-13"}}, {1001, 1002}, 1001},
      {{{"MDate", "2023-11-13"}, {"pid", "1004"}}, {}, 1004},
      {{{"MDate", "2023-11-13"}}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    // VDate is the message's own MDate, the 13th, while the other dates come from the moment of
    // drawing, the 14th. Keeping the two days different shows up any mix-up between them.
    json expected = {{"parentID", 501},
                     {"VDate", "2023-11-13"},
                     {"dateTime", kDrawnDateTime},
                     {"DatePosted", "2023-11-14 16:13"},
                     {"CDate", "2023-11-14"},
                     {"onUpdate", 1.56}};
    // With no child known the key is absent altogether, not null, and the comparison would tell
    // the two apart.
    if (c.pid) expected["pid"] = *c.pid;
    EXPECT_EQ(backend::visit_answer::toJson(
                  answerRecord(backend::message::read(c.message), 501, c.pids, drawnAt, 1.56)),
              expected)
        << c.message.dump();
  }
}

TEST(AnswerRecords, TheLinkedMessagesAnswersGrowFromItsOwnOrEightUnanswered) {
  using backend::message::read;
  // Positions count from 1: declining 2 changes the element at index 1 of the eight. An array the
  // message already has keeps its values and grows only as far as needed, so two entries become
  // three when the third is declined.
  std::vector<long long> fresh = startingAnswerArray(read(json::object()));
  markDeclined(fresh, 2);
  EXPECT_EQ(fresh, (std::vector<long long>{-1, 0, -1, -1, -1, -1, -1, -1}));
  std::vector<long long> own = startingAnswerArray(read({{"answerArray", {1, -1}}}));
  markDeclined(own, 3);
  EXPECT_EQ(own, (std::vector<long long>{1, -1, 0}));
  // The times are split at " and " and counted from 1. Asking for a second where there is one
  // gives an empty string.
  EXPECT_EQ(appointmentTime(read({{"apptTime", "Mon 3 PM and Tue 4 PM"}}), 2), "Tue 4 PM");
  EXPECT_EQ(appointmentTime(read({{"apptTime", "Mon 3 PM"}}), 2), "");
}

}  // namespace
}  // namespace qmv::scenes
