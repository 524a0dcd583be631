/*
 * Checks how a survey question is shown, answered and recorded. A press on an answer sends one
 * batch with two writes per patient named in the message text, and only when the whole batch is
 * stored is the `Message` itself marked as answered and the row switched from buttons to a status.
 * Tests press first, look at what is waiting, then let the fake backend serve the writes. The last
 * test checks the helpers that read patient ids from the text and sort questions into groups.
 */
#include <gtest/gtest.h>

#include "answer_rows_driver.h"
#include "bubble_test_phone.h"
#include "calendar/survey_questions.h"
#include "engine/activity_indicator.h"
#include "scenes/conversation_view/answer_tints.h"
#include "scenes/conversation_view/survey_records.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::AnswerPhone;
using testing::FakeBackend;
using testing::incomingText;
using testing::Match;

// The patients are not a field of the message: they stand at the end of its text behind the
// marker, so `patients` is pasted in as written, spaces and commas included.
json survey(const std::string& id, long long question, const std::string& patients = "1001") {
  return incomingText(id, 1,
                      "Survey Question:\n\n\n\nDoes your child enjoy the therapy sessions?\n"
                      "addSurveyQuestionPID:" +
                          patients,
                      {{"survey", 1}, {"questionID", question}});
}

// An empty language gives both forms on the YES button, while NO and N/A read the same in the
// three cases. The status after an answer is bilingual whatever the language.
TEST(SurveyRows, ButtonsAndLabelInTheThreeFormsWithTheirColours) {
  const struct {
    const char* lang;
    std::vector<std::string> buttons;
  } cases[] = {
      {"", {"YES/Sí", "NO", "N/A"}},
      {"spanish", {"Sí", "NO", "N/A"}},
      {"english", {"YES", "NO", "N/A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    AnswerPhone ana(json::array({survey("q", 4)}), c.lang);
    EXPECT_EQ(ana.rows.shownButtons(0), c.buttons);
    const auto controls = ana.rows.controls(0);
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[0].label->color(), kConfirmBlueInk);
    EXPECT_EQ(controls[1].label->color(), kDeclineRedInk);
    EXPECT_EQ(controls[2].label->color(), engine::Color::rgb255(26, 26, 26));
    EXPECT_TRUE(ana.rows.shownStatus(0).empty());

    // The middle button is NO in each case. It acts at once, without the alert that asks back, and
    // the row changes after the writes are served.
    ASSERT_TRUE(ana.rows.press(0, c.buttons[1]));
    EXPECT_TRUE(ana.phone.alerts().empty()) << "a survey answer asks nothing";
    ana.phone.backend.serve(Match::writes());
    EXPECT_TRUE(ana.rows.shownButtons(0).empty());
    EXPECT_EQ(ana.rows.shownStatusTexts(0), std::vector<std::string>{"Answered/Contestado"});
    EXPECT_EQ(ana.rows.shownStatus(0).at(0)->color(), kStatusGrey);
    // Reloading draws the row again from its message, so this fails if the answer was only painted
    // onto the old row.
    ana.phone.table().reloadData();
    EXPECT_EQ(ana.rows.shownStatusTexts(0), std::vector<std::string>{"Answered/Contestado"})
        << "drawn again, the row shows its answer";
  }
}

// An answer is stored as its button's place, YES 0, NO 1, N/A 2, in the box numbered like the
// question; the other boxes hold 6. For question 30 answered NO, `box30` is 1, and `qvType` is 1
// as well, but as the question's group.
TEST(SurveyRows, EachAnswerFillsTheBoxOfItsQuestionAndTheGroup) {
  const std::size_t questions = calendar::surveyQuestionCount();
  const struct {
    long long question;
    const char* button;
    int box;
    int group;
  } cases[] = {
      {5, "N/A", 2, 0},
      {29, "YES", 0, 0},
      {30, "NO", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    AnswerPhone ana(json::array({survey("q", c.question)}));
    ASSERT_TRUE(ana.rows.press(0, c.button));
    ana.phone.backend.serve(Match::writes());
    const auto records = ana.phone.backend.records("Client2022Survey");
    ASSERT_EQ(records.size(), 1u);
    const json& record = records.begin()->second;
    for (std::size_t k = 1; k <= questions; ++k) {
      const std::string box = "box" + std::to_string(k);
      // The default -1 is no value a box can be expected to have, so a missing box fails here too.
      EXPECT_EQ(record.value(box, -1), static_cast<long long>(k) == c.question ? c.box : 6) << box;
    }
    // Boxes are numbered from 1 up to and including the question count, and there must be none
    // beyond it.
    EXPECT_FALSE(record.contains("box" + std::to_string(questions + 1)));
    EXPECT_EQ(record.at("qvType"), c.group);
    EXPECT_EQ(record.at("aid"), 9);
    EXPECT_EQ(record.at("parentID"), 501);
    EXPECT_EQ(record.at("pid"), 1001);
    EXPECT_EQ(record.at("VDate"), "2023-11-14");
    EXPECT_EQ(record.at("dateTime"), "11/14/23, 4:13 PM");
    EXPECT_EQ(record.at("DatePosted"), "2023-11-14 16:13");
    EXPECT_EQ(record.at("CDate"), "2023-11-14");
  }
}

// Each patient gets a copy in `Client2022Survey1` followed by the record in `Client2022Survey`, so
// two patients make four writes. The space in "12, 13" does not disturb the reading of the ids.
TEST(SurveyRows, TwoPatientsGiveACopyAndARecordEachInThatOrder) {
  AnswerPhone ana(json::array({survey("q", 7, "12, 13")}));
  ASSERT_TRUE(ana.rows.press(0, "YES"));
  ASSERT_EQ(ana.sent(Match::batch()).size(), 1u) << "every record in one request";
  std::vector<std::pair<std::string, long long>> written;
  for (const auto& request : ana.phone.backend.batched(Match::writes())) {
    EXPECT_EQ(request.method, "POST");
    written.emplace_back(request.cls, request.body.value("pid", 0LL));
  }
  EXPECT_EQ(written, (std::vector<std::pair<std::string, long long>>{{"Client2022Survey1", 12},
                                                                     {"Client2022Survey", 12},
                                                                     {"Client2022Survey1", 13},
                                                                     {"Client2022Survey", 13}}));
  const auto records = ana.phone.backend.batched(Match::writes());
  EXPECT_EQ(records[0].body, records[1].body) << "the copy holds the record's fields";
  // Marking the message first would close the question even if the records then failed. Until the
  // batch is answered, the message is untouched and the activity indicator stays on.
  EXPECT_TRUE(ana.sent(Match::update("Message", "q")).empty()) << "not before they are stored";
  EXPECT_TRUE(ana.phone.platform->activity().isOn());

  ana.phone.backend.serve(Match::writes());
  const json& message = ana.stored("Message", "q");
  EXPECT_EQ(message.value("answered", false), true);
  EXPECT_EQ(message.value("read", false), true);
  EXPECT_EQ(message.value("onUpdate", 0.0), 1.56);
  EXPECT_FALSE(ana.phone.platform->activity().isOn());
}

// One record refused inside the batch, or the batch lost or refused as a whole: the answer is not
// recorded, the question stays open and can be answered again.
TEST(SurveyRows, ARecordTheBackendDidNotStoreLeavesTheQuestionOpenAndSaysSo) {
  // The first case fails one write inside the batch and leaves the others to the backend; the
  // other two fail the batch request itself. The outcome must be the same, since an answer counts
  // only when every record is stored.
  const struct {
    const char* name;
    Match match;
    FakeBackend::Reply reply;
  } cases[] = {
      {"the second patient's record", Match::create("Client2022Survey", {{"pid", 13}}),
       FakeBackend::Reply::error(500, 1, "internal error")},
      {"the batch lost", Match::batch(), FakeBackend::Reply::networkFailure()},
      {"the batch refused", Match::batch(),
       FakeBackend::Reply::error(400, 107, "cannot route batch path")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerPhone ana(json::array({survey("q", 7, "12,13")}));
    bool down = true;
    // Asked about each request: a reply given here replaces the backend's own, and `nullopt` lets
    // the backend answer as usual. `down` is captured by reference, so setting it to false later
    // ends the failure for the same phone.
    ana.phone.backend.intercept(
        [&](const testing::BackendRequest& request) -> std::optional<FakeBackend::Reply> {
          if (down && c.match(request)) return c.reply;
          return std::nullopt;
        });
    ASSERT_TRUE(ana.rows.press(0, "NO"));
    ana.phone.backend.serve(Match::writes());

    EXPECT_TRUE(ana.sent(Match::update("Message", "q")).empty());
    EXPECT_FALSE(ana.stored("Message", "q").contains("answered"));
    EXPECT_EQ(ana.rows.shownButtons(0), (std::vector<std::string>{"YES", "NO", "N/A"}));
    EXPECT_TRUE(ana.rows.shownStatus(0).empty());
    EXPECT_FALSE(ana.phone.platform->activity().isOn());
    ASSERT_EQ(ana.phone.alerts().size(), 1u);
    EXPECT_EQ(ana.phone.alerts()[0].message, "Your answer was not recorded. Please answer again.");

    down = false;
    ana.rows.choose(0);
    ASSERT_TRUE(ana.rows.press(0, "NO"));
    // The count includes the failed attempt: two patients in the first batch and two in the second
    // make four.
    EXPECT_EQ(ana.phone.backend.batched(Match::create("Client2022Survey")).size(), 4u)
        << "it can be given again";
    ana.phone.backend.serve(Match::writes());
    EXPECT_EQ(ana.stored("Message", "q").value("answered", false), true);
  }
}

TEST(SurveyRows, ATextNamingNoPatientWritesNothingAndReleasesTheRow) {
  // No `PID:` at all, nothing behind it, and only a comma and a letter behind it: none of these
  // yields an id.
  for (const std::string text : {"Happy?addSurveyQuestion",
                                 "Happy?addSurveyQuestionPID:", "Happy?addSurveyQuestionPID: ,x"}) {
    SCOPED_TRACE(text);
    // The second row is there to show that the first no longer blocks it. With no patient there is
    // no request whose answer could end the press, so the row must be released at once; otherwise
    // Decline would bring no alert.
    AnswerPhone ana(json::array(
        {incomingText("q", 1, "Survey Question: " + text, {{"survey", 1}, {"questionID", 3}}),
         incomingText("r", 2, "Visit Confirmation: Today?addconfirmdeclinebuttons",
                      {{"signatureConfirmation", 1}})}));
    ASSERT_TRUE(ana.rows.press(0, "YES"));
    EXPECT_FALSE(ana.phone.platform->activity().isOn());
    EXPECT_TRUE(ana.phone.backend.batched(Match::on("Client2022Survey")).empty());
    EXPECT_TRUE(ana.phone.backend.batched(Match::on("Client2022Survey1")).empty());
    EXPECT_TRUE(ana.sent(Match::on("Client2022Survey")).empty());
    EXPECT_TRUE(ana.sent(Match::update("Message", "q")).empty());
    EXPECT_EQ(ana.rows.shownButtons(0), (std::vector<std::string>{"YES", "NO", "N/A"}));
    ASSERT_TRUE(ana.rows.press(1, "Decline"));
    EXPECT_EQ(ana.phone.alerts().size(), 1u) << "the guard is free again";
  }
}

TEST(SurveyRecords, PatientIdsAndQuestionGroups) {
  EXPECT_EQ(surveyPatientIds("Q?addSurveyQuestionPID:1001"), (std::vector<long long>{1001}));
  EXPECT_EQ(surveyPatientIds("Q?addSurveyQuestionPID:12, 13,14"),
            (std::vector<long long>{12, 13, 14}));
  // Only the ids behind the survey marker count, so the "PID: 5" in the question's own words is
  // passed over. Without the marker, a "PID:12" gives nothing.
  EXPECT_EQ(surveyPatientIds("PID: 5 asked?addSurveyQuestionPID:7"), (std::vector<long long>{7}));
  EXPECT_TRUE(surveyPatientIds("Q?PID:12").empty()) << "no survey marker";
  EXPECT_EQ(questionGroup(1), 0);
  // 29 is the last question of group 0 and 30 the first of group 1, so the pair pins the border
  // from both sides.
  EXPECT_EQ(questionGroup(29), 0);
  EXPECT_EQ(questionGroup(30), 1);
}

}  // namespace
}  // namespace qmv::scenes
