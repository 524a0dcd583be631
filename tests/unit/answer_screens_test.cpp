// Pictures of the answer rows before and after their answers, in each language form and on
// both phones, for a person to look at in /tmp/qmv-shots; and the geometry that the pictures
// must keep: every button inside its bubble, every label inside its button.
#include <gtest/gtest.h>

#include "answer_rows_driver.h"
#include "bubble_test_phone.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::AnswerPhone;
using testing::incomingText;

// Five messages, one for each kind of answer row: a single reminder, one with three appointments,
// a visit, a visit that can only be declined, and a survey question. The test below addresses the
// rows by their place in this array, 0 to 4, so a new kind belongs at the end.
json everyAnswerKind() {
  const json reminder = {{"reminder", 1},
                         {"fromTID", 12},
                         {"ptName", "Sofía Peña"},
                         {"saturdayReminder", 0},
                         {"pid", 1001}};
  // Assigning json copies it, so each reminder gets its own apptTime and the shared fields stay as
  // they are.
  json single = reminder;
  single["apptTime"] = "Thursday 4:00 PM";
  json several = reminder;
  // Three times joined by " and ", matching the three button markers in the text of message "s".
  several["apptTime"] = "Monday 3:30 PM and Wednesday 3:30 PM and Friday 3:30 PM";
  return json::array({
      incomingText("r", 1,
                   "Appointment Reminder/Recordatorio de Cita:\n\n\n\n\nSofía has therapy on "
                   "Thursday at 4:00 PM.\nSofía tiene terapia el jueves a las 4:00 "
                   "PM.\naddconfirmdeclinebuttons",
                   single),
      incomingText("s", 2,
                   "Appointment Reminder:\n\n\n\nMonday at 3:30 PMaddconfirmdeclinebuttons\n\n\n"
                   "Wednesday at 3:30 PMaddconfirmdeclinebuttons\n\n\nFriday at 3:30 "
                   "PMaddconfirmdeclinebuttons\n\n\nReply here with any questions.",
                   several),
      incomingText("v", 3,
                   "Visit Confirmation/Confirmación de Visita:\n\n\n\n\nPlease confirm today's "
                   "visit with Sofía.\nPor favor confirme la visita de hoy.\n"
                   "addconfirmdeclinebuttons",
                   {{"signatureConfirmation", 2}}),
      incomingText("d", 4,
                   "Confirmación de Visita:\n\n\n\n¿Asistió Sofía a su visita de hoy?\n"
                   "adddeclinebuttononly",
                   {{"signatureConfirmation", 2}}),
      incomingText("q", 5,
                   "Survey Question/Pregunta de encuesta:\n\n\n\n\nDoes your child enjoy the "
                   "therapy sessions?\n¿Disfruta su hijo(a) las sesiones de terapia?\n"
                   "addSurveyQuestionPID:1001",
                   {{"survey", 1}, {"questionID", 9}}),
  });
}

// Checks the rows drawn at the current scroll position and skips the others. Hidden buttons are
// measured too, since controls returns them all.
void expectInsideBubbles(AnswerPhone& ana, const std::string& shot) {
  for (std::size_t row = 0; row < ana.phone.table().numRows(); ++row) {
    const engine::Group* group = ana.phone.table().rowGroup(row);
    if (!group) continue;
    // Stays all zero when the row has no bubble; a button of any width then fails the checks below
    // instead of passing unnoticed.
    engine::Bounds bubble{};
    for (const auto& child : group->children()) {
      const auto* rect = dynamic_cast<const engine::Rect*>(child.get());
      if (rect && rect->cornerRadius() == 20) bubble = rect->bounds();
    }
    const auto controls = ana.rows.controls(row);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const auto button = controls[i].button->bounds();
      const auto label = controls[i].label->bounds();
      SCOPED_TRACE(shot + " row " + std::to_string(row) + " " + controls[i].label->text());
      EXPECT_GE(button.x, bubble.x);
      EXPECT_LE(button.x + button.width, bubble.x + bubble.width);
      EXPECT_GE(button.y, bubble.y);
      EXPECT_LE(button.y + button.height, bubble.y + bubble.height);
      EXPECT_GE(label.x, button.x);
      EXPECT_LE(label.x + label.width, button.x + button.width);
      // Starts behind i, so each pair of buttons is compared once.
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        const auto other = controls[j].button->bounds();
        // Two buttons are apart when one ends before the other begins in either direction.
        // Touching edges are allowed: a button at x 10, 50 wide, and another at x 60 do not
        // overlap.
        const bool apart =
            other.x >= button.x + button.width || button.x >= other.x + other.width ||
            other.y >= button.y + button.height || button.y >= other.y + other.height;
        EXPECT_TRUE(apart) << "overlaps " << controls[j].label->text();
      }
    }
  }
}

TEST(AnswerScreens, EveryAnswerRowBeforeAndAfterInEachFormOnBothPhones) {
  for (const std::string device : {"iphone", "android"}) {
    // The empty string selects both languages at once and is called "both" in the picture names.
    // Two devices, three forms and four pictures each make 24 files.
    for (const std::string lang : {"english", "spanish", ""}) {
      const std::string name = device + "-" + (lang.empty() ? "both" : lang);
      AnswerPhone ana(everyAnswerKind(), lang, device);
      ana.phone.table().scrollTo(0);
      expectInsideBubbles(ana, name + "-before");
      EXPECT_TRUE(ana.phone.shoot("answers-" + name + "-before-top"));
      ana.phone.table().scrollTo(ana.phone.table().maxScrollOffset());
      EXPECT_TRUE(ana.phone.shoot("answers-" + name + "-before-end"));

      // Confirm the first reminder, decline the second of three and confirm the third, confirm
      // the visit, decline the lone Decline and answer the survey.
      ana.phone.table().scrollTo(0);
      // Reads the label from the screen, so the same presses work in every language. With too few
      // buttons shown, at() throws and the test fails.
      const auto firstButton = [&](std::size_t row, std::size_t nth) {
        return ana.rows.shownButtons(row).at(nth);
      };
      ASSERT_TRUE(ana.rows.press(0, firstButton(0, 0)));
      ana.yes();
      ASSERT_TRUE(ana.rows.press(1, firstButton(1, 3)));
      ana.yes();
      ASSERT_TRUE(ana.rows.press(1, firstButton(1, 2)));
      ana.yes();
      // Only a drawn row can be pressed, so the table goes to its end before the lower rows are
      // answered.
      ana.phone.table().scrollTo(ana.phone.table().maxScrollOffset());
      ASSERT_TRUE(ana.rows.press(2, firstButton(2, 0)));
      ana.yes();
      ASSERT_TRUE(ana.rows.press(3, firstButton(3, 0)));
      ana.yes();
      ASSERT_TRUE(ana.rows.press(4, firstButton(4, 0)));
      // The survey answer asks no question, so there is no yes() here: its writes are served
      // straight after the press.
      ana.phone.backend.serve(testing::Match::writes());
      ana.phone.table().scrollTo(0);
      EXPECT_TRUE(ana.phone.shoot("answers-" + name + "-after-top"));
      ana.phone.table().scrollTo(ana.phone.table().maxScrollOffset());
      EXPECT_TRUE(ana.phone.shoot("answers-" + name + "-after-end"));
    }
  }
}

}  // namespace
}  // namespace qmv::scenes
