// The road of one answer between two phones in one process, against the local backend: Ana
// answers the practice's reminder and survey in her conversation with the office; the records
// are stored, and Lucía's phone hears of the appointment through the push gateway.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backend/message_record.h"
#include "calendar/survey_questions.h"
#include "core/local_date.h"
#include "core/record_fields.h"
#include "support/answer_finger.h"
#include "support/cuttable_link.h"
#include "support/e2e_phone.h"
#include "support/live_backend.h"
#include "support/live_records.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::AnswerFinger;
using testing::CuttableLink;
using testing::E2EPhone;
using testing::LiveBackend;
using testing::liveRecords;

// The ids belong to accounts the backend already holds: the phones sign in as ana.pena and lucia,
// and the records looked for carry 501 and 12, so the names and the numbers have to stay in step.
constexpr long long kParent = 501;
constexpr long long kTherapist = 12;
constexpr long long kOffice = 156;

// A message from the office to Ana, dated a week back so that no broadcast check takes it up;
// each run writes its own, so no earlier answer stands in the way.
std::string officeMessage(LiveBackend& live, json fields) {
  // One reading of the loop's clock serves both dates. dateTime is the present moment; MDate alone
  // is moved back, by 8 days, one more than a week.
  const std::int64_t now = live.loop().now();
  // The common fields are merged over the caller's, so a key given in both places takes the value
  // written here.
  fields.update({{"parentSenderID", kOffice},
                 {"parentReceiverID", kParent},
                 {"pid", 1001},
                 {"senderName", "Tamsorn Therapy Services"},
                 {"dateTime", backend::message::dateTimeText(now)},
                 {"MDate", core::localDateTextDaysBefore(now, 8)},
                 {"read", false}});
  // await turns the callback into a plain result. A failed creation gives an empty id, which
  // callers assert on before they use it in a query.
  const auto created =
      live.await([&](auto cb) { live.client().createObject("Message", fields, cb); });
  return created.ok() ? core::readText(*created.response, "objectId") : "";
}

// The time goes into the text as well as into apptTime: the tests find the row by it. Callers add
// a unique suffix to it, so a search by time meets this run's message and no earlier one.
json reminderFields(const std::string& time) {
  return {{"text", "Appointment Reminder:\n\n\n\nSofía has therapy on " + time +
                       ".\naddconfirmdeclinebuttons"},
          {"reminder", 1},
          {"apptTime", time},
          {"fromTID", kTherapist},
          {"ptName", "Sofía Peña"},
          {"saturdayReminder", 0}};
}

// Parse keeps createdAt as a date, so the bound has to be a typed Date object; a bare string would
// not compare with it.
json since(const std::string& isoTime) {
  return {{"$gte", {{"__type", "Date"}, {"iso", isoTime}}}};
}

TEST(AnswersE2E, AnasConfirmationIsStoredAndLuciaIsTold) {
  LiveBackend live;
  // Read before anything is written, so that the createdAt bound takes in this run's answer and
  // leaves out those of earlier runs.
  const std::string started = live.client().timestampToISODate();
  const std::string time = "Friday 4:15 PM " + LiveBackend::unique("e2e");
  const std::string id = officeMessage(live, reminderFields(time));
  ASSERT_FALSE(id.empty());
  // The notice that the confirmation should cause, from the office to the therapist. The same
  // object later serves as the query, so its text has to match the stored one letter for letter.
  const json notice = {{"senderID", kOffice},
                       {"receiverID", kTherapist},
                       {"text", "Appointment for Sofía Peña on " + time + " has been confirmed"}};
  // Declared before the phones, so it is destroyed after them. The records are listed before
  // anyone acts, since a failed ASSERT leaves the test at once.
  testing::WrittenRecords written(live);
  written.add("Message", {{"objectId", id}});
  written.add("Message", notice);
  written.add("Message1", notice);
  E2EPhone parent(live, "parent");
  E2EPhone therapist(live, "therapist");
  ASSERT_TRUE(parent.start());
  ASSERT_TRUE(therapist.start());
  ASSERT_TRUE(parent.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(therapist.signIn("lucia", "demo1234"));
  ASSERT_TRUE(parent.closeAlert("Welcome!"));

  ASSERT_TRUE(parent.openConversation(ListEntry::Type::Therapist, kOffice));
  AnswerFinger finger(live, parent);
  const auto row = finger.rowOf(time);
  ASSERT_TRUE(row);
  ASSERT_TRUE(finger.tap(*row, "Confirm"));
  ASSERT_TRUE(finger.answer("Confirm the appointment", 1));
  parent.shoot("/tmp/qmv-shots/e2e-answer-confirming.png");

  // The answer is stored in the background, so the record is read again until it shows all three
  // flags. The size test comes first, because an empty result has no element 0.
  ASSERT_TRUE(live.waitUntil([&] {
    const auto stored = liveRecords(live, "Message", {{"objectId", id}});
    return stored.size() == 1 && core::readFlag(stored[0], "answered") &&
           core::readFlag(stored[0], "read") && core::readFlag(stored[0], "confirmed");
  })) << "the reminder is not marked answered";
  // Asked once, without a wait: the answer record has to be there by the time the reminder is
  // marked answered.
  const auto answers =
      liveRecords(live, "Covid19SigConfirmation",
                  {{"parentID", kParent}, {"confirmed", 1}, {"createdAt", since(started)}});
  EXPECT_FALSE(answers.empty()) << "no answer record";
  // The phone hears of the stored update only after the backend holds it.
  EXPECT_TRUE(live.waitUntil([&] { return finger.shownButtons(*row).empty(); }))
      << "the row still shows its buttons";
  parent.shoot("/tmp/qmv-shots/e2e-answer-confirmed.png");

  // The push is worded apart from the stored notice: "Appointment at" and the time, without the
  // child's name.
  const std::string alert = "Appointment at " + time + " has been confirmed";
  ASSERT_TRUE(live.waitUntil([&] { return therapist.hasHeard(alert); }))
      << "no push through the gateway";
  // Exactly one record in each class is wanted. A notice sent twice would give a size of 2 and let
  // the wait run out.
  ASSERT_TRUE(live.waitUntil([&] {
    return liveRecords(live, "Message", notice).size() == 1 &&
           liveRecords(live, "Message1", notice).size() == 1;
  })) << "no office notice with its copy";
  EXPECT_EQ(core::readText(liveRecords(live, "Message", notice)[0], "senderName"),
            "Tamsorn Therapy Services");
}

TEST(AnswersE2E, AnasSurveyAnswerIsStoredWithEveryBox) {
  LiveBackend live;
  const std::string started = live.client().timestampToISODate();
  const std::string question = LiveBackend::unique("Would you recommend us?");
  // The question's number, 33, decides which box of the stored answer is checked below: box33.
  const std::string id = officeMessage(
      live, {{"text", "Survey Question:\n\n\n\n" + question + "\naddSurveyQuestionPID:1001"},
             {"survey", 1},
             {"questionID", 33}});
  ASSERT_FALSE(id.empty());
  testing::WrittenRecords written(live);
  written.add("Message", {{"objectId", id}});
  E2EPhone parent(live, "parent");
  ASSERT_TRUE(parent.start());
  ASSERT_TRUE(parent.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(parent.closeAlert("Welcome!"));
  ASSERT_TRUE(parent.openConversation(ListEntry::Type::Therapist, kOffice));
  AnswerFinger finger(live, parent);
  const auto row = finger.rowOf(question);
  ASSERT_TRUE(row);
  // Unlike the reminder's Confirm, this tap is the whole answer; the test has no further question
  // to press.
  ASSERT_TRUE(finger.tap(*row, "YES"));

  ASSERT_TRUE(live.waitUntil([&] {
    const auto stored = liveRecords(live, "Message", {{"objectId", id}});
    return stored.size() == 1 && core::readFlag(stored[0], "answered") &&
           core::readFlag(stored[0], "read");
  })) << "the survey is not marked answered";
  // The answer is kept in two classes, and both copies have to hold the same boxes.
  for (const char* cls : {"Client2022Survey", "Client2022Survey1"}) {
    const auto records = liveRecords(
        live, cls,
        {{"parentID", kParent}, {"pid", 1001}, {"box33", 0}, {"createdAt", since(started)}});
    ASSERT_FALSE(records.empty()) << cls;
    const json& record = records.back();
    // Boxes count from 1. With question 33 answered YES, box33 holds 0 while its neighbours box32
    // and box34, like the rest, hold 6.
    for (std::size_t k = 1; k <= calendar::surveyQuestionCount(); ++k) {
      const std::string box = "box" + std::to_string(k);
      EXPECT_EQ(core::readId(record, box), k == 33 ? 0 : 6) << cls << " " << box;
    }
    EXPECT_EQ(core::readId(record, "qvType"), 1) << cls;
  }
  parent.shoot("/tmp/qmv-shots/e2e-answer-survey.png");
}

TEST(AnswersE2E, WithoutTheBackendTheButtonsStayAndAnaIsTold) {
  LiveBackend live;
  const std::string time = "Tuesday 5:45 PM " + LiveBackend::unique("offline");
  const std::string id = officeMessage(live, reminderFields(time));
  ASSERT_FALSE(id.empty());
  testing::WrittenRecords written(live);
  written.add("Message", {{"objectId", id}});
  // Only the phone goes through the link. The test's own client keeps the direct address, so it
  // can still read the stored records after the cut.
  CuttableLink link(live.settings.backend.url);
  core::Settings settings = live.settings;
  settings.backend.url = link.url();
  E2EPhone parent(live, "offline-parent", settings);
  ASSERT_TRUE(parent.start());
  ASSERT_TRUE(parent.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(parent.closeAlert("Welcome!"));
  ASSERT_TRUE(parent.openConversation(ListEntry::Type::Therapist, kOffice));
  AnswerFinger finger(live, parent);
  const auto row = finger.rowOf(time);
  ASSERT_TRUE(row);

  // Cut only now, because signing in and opening the conversation need the backend.
  link.cut();
  ASSERT_TRUE(finger.tap(*row, "Confirm"));
  ASSERT_TRUE(finger.answer("Confirm the appointment", 1));
  ASSERT_TRUE(live.waitUntil(
      [&] {
        for (const auto& alert : parent.platform().alerts().open()) {
          if (alert.message == "Your answer was not recorded. Please answer again.") return true;
        }
        return false;
      },
      std::chrono::seconds(45)))
      << "Ana is not told";
  parent.shoot("/tmp/qmv-shots/e2e-answer-not-recorded.png");
  // The alert asks Ana to answer again, so the activity sign has to be gone and both buttons back
  // on the row.
  EXPECT_FALSE(parent.platform().activity().isOn());
  EXPECT_EQ(finger.shownButtons(*row), (std::vector<std::string>{"Confirm", "Decline"}));
  const auto stored = liveRecords(live, "Message", {{"objectId", id}});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_FALSE(core::readFlag(stored[0], "answered"));
  // No notice to the therapist may have been written. The reminder holds the same time in its
  // text, but it names the office in parentSenderID, not senderID, so this query does not match
  // it.
  EXPECT_TRUE(
      liveRecords(live, "Message", {{"text", {{"$regex", time}}}, {"senderID", kOffice}}).empty());
}

}  // namespace
}  // namespace qmv::scenes
