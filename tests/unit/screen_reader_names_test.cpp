/*
 * Checks the text a screen reader would hear, first from the functions that build the names and
 * then from a whole conversation on a test phone. The screen tests open a conversation, walk the
 * accessible elements of the stage into a flat list of role and name, and compare those of one
 * role with the expected lines. Since the walk keeps reading order, the comparisons cover order
 * and number as well as wording. Each language case builds a phone of its own, so no state passes
 * between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bubble_test_phone.h"
#include "engine/accessibility.h"
#include "engine/activity_indicator.h"
#include "scenes/conversation_view/spoken_names.h"
#include "spoken.h"

namespace qmv::scenes {
namespace {

using engine::AccessibleRole;
using nlohmann::json;
using testing::BubbleTestPhone;
using testing::incomingText;
using testing::outgoingText;

using qmv::testing::Spoken;

// Every element under `element` (the whole screen for nullptr), depth first in reading order.
void walk(const engine::Stage& stage, const engine::DisplayObject* element,
          std::vector<Spoken>& out) {
  // Adds an element before going into its children, so the output keeps parents ahead of what they
  // contain. The recursion ends at elements that have no accessible children.
  for (const auto& child : engine::accessibleChildren(stage, element)) {
    const engine::AccessibleElement described = engine::describe(*child);
    out.push_back({described.role, described.name});
    walk(stage, child.get(), out);
  }
}

// Walks the whole screen and then filters by role, because an element of the wanted role may lie
// under one of another role.
std::vector<Spoken> spoken(const engine::Stage& stage, AccessibleRole role) {
  std::vector<Spoken> all;
  walk(stage, nullptr, all);
  std::vector<Spoken> out;
  for (const Spoken& each : all) {
    if (each.role == role) out.push_back(each);
  }
  return out;
}

TEST(SpokenNames, HeaderAndBodyReadAsOneLineAfterTheSender) {
  // In the second case the leading breaks vanish, the break after "Reminder/" closes up without a
  // space, the blank lines between time and title become a comma, and the break inside the body
  // becomes a space. The title's own colon is not doubled. In the third case the body is a bare
  // line break, so no colon follows the time.
  const struct {
    const char* header;
    const char* body;
    const char* heard;
  } cases[] = {
      {"11/14/23, 9:07 AM", "\r\nHello", "Lucía Ramírez, 11/14/23, 9:07 AM: Hello"},
      {"\n\n11/14/23, 9:07 AM\n\nAppointment Reminder/\nRecordatorio de Cita:",
       "\r\n\n\n\nSofía has therapy\non Thursday.",
       "Lucía Ramírez, 11/14/23, 9:07 AM, Appointment Reminder/Recordatorio de Cita: Sofía has "
       "therapy on Thursday."},
      {"11/14/23, 9:07 AM", "\r\n", "Lucía Ramírez, 11/14/23, 9:07 AM"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spokenMessage("Lucía Ramírez", c.header, c.body), c.heard);
  }
}

TEST(SpokenNames, EachPairOfSeveralAnswersItsOwnTime) {
  // The index counts from 0 over the parts joined by " and ", so 1 picks Wednesday. With the flag
  // false the whole text comes back, and so it does for index 7, which is past the three parts.
  const std::string times = "Monday 3:30 PM and Wednesday 3:30 PM and Friday 3:30 PM";
  EXPECT_EQ(answeredAppointment(times, 1, true, "11/14/23, 9:07 AM"), "Wednesday 3:30 PM");
  EXPECT_EQ(answeredAppointment(times, 0, false, "11/14/23, 9:07 AM"), times);
  EXPECT_EQ(answeredAppointment(times, 7, true, "x"), times) << "a time the record lacks";
  EXPECT_EQ(answeredAppointment("", 0, false, "11/14/23, 9:07 AM"), "11/14/23, 9:07 AM")
      << "a visit's confirmation answers the row's own time";
  EXPECT_EQ(spokenAnswer("Confirm/\nAceptar", "Thursday 4:00 PM"),
            "Confirm/Aceptar, Thursday 4:00 PM");
}

json reminder() {
  // The last line of the text is a marker, not something to read: the expected row stops at "4:00
  // PM." and the two answers appear as buttons instead.
  return incomingText("r", 2,
                      "Appointment Reminder:\n\n\n\nSofía has therapy on Thursday at 4:00 "
                      "PM.\naddconfirmdeclinebuttons",
                      {{"reminder", 1},
                       {"apptTime", "Thursday 4:00 PM"},
                       {"fromTID", 12},
                       {"ptName", "Sofía Peña"},
                       {"saturdayReminder", 0},
                       {"pid", 1001}});
}

// A parent's conversation with her child's therapist, as the list opens it.
void openLucia(BubbleTestPhone& phone, const std::string& lang) {
  phone.signInAsParent({1001}, lang);
  phone.platform->scenes().gotoScene(
      "BubbleMessages", {engine::SceneEffect::None, 0,
                         app::BubbleMessagesParams{.viewID = BubbleTestPhone::kTherapist,
                                                   .viewType = "therapist",
                                                   .viewerType = "parent",
                                                   .viewName = "Lucía Ramírez"}});
  phone.run();
  // Incoming texts go in the first array and outgoing ones in the second. The rows still come out
  // by time: the values 1, 2 and 3 show as 9:11, 9:12 and 9:13.
  phone.answerConversation(json::array({incomingText("a", 1, "Hello"), reminder()}),
                           json::array({outgoingText("b", 3, "See you then")}));
  phone.run();
}

TEST(ConversationNames, RowsReadSenderTimeTextAndTheNewestTextsDelivery) {
  // The language changes the day separator, the word for the user, the delivery note and the
  // button labels. The message texts and the appointment time stay as they were sent.
  const struct {
    const char* lang;
    std::vector<std::string> rows;
    std::vector<std::string> buttons;
  } cases[] = {
      {"english",
       {"Today",  // the day's separator
        "Lucía Ramírez, 11/14/23, 9:11 AM: Hello",
        "Lucía Ramírez, 11/14/23, 9:12 AM, Appointment Reminder: Sofía has therapy on Thursday "
        "at 4:00 PM.",
        "You, 11/14/23, 9:13 AM: See you then, Delivered"},
       {"Confirm, Thursday 4:00 PM", "Decline, Thursday 4:00 PM"}},
      {"spanish",
       {"Hoy", "Lucía Ramírez, 11/14/23, 9:11 AM: Hello",
        "Lucía Ramírez, 11/14/23, 9:12 AM, Appointment Reminder: Sofía has therapy on Thursday "
        "at 4:00 PM.",
        "Usted, 11/14/23, 9:13 AM: See you then, Entregado"},
       {"Aceptar, Thursday 4:00 PM", "Rechazar, Thursday 4:00 PM"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    BubbleTestPhone phone;
    openLucia(phone, c.lang);
    std::vector<std::string> rows;
    for (const Spoken& row : spoken(phone.platform->stage(), AccessibleRole::ListItem)) {
      rows.push_back(row.name);
    }
    EXPECT_EQ(rows, c.rows);
    std::vector<std::string> answers;
    for (const Spoken& button : spoken(phone.platform->stage(), AccessibleRole::Button)) {
      // The screen may hold other buttons, so those naming the appointment are picked out.
      // "Thursday" works for both languages because the time is copied from the record
      // untranslated.
      if (button.name.find("Thursday") != std::string::npos) answers.push_back(button.name);
    }
    EXPECT_EQ(answers, c.buttons);
  }
}

TEST(ConversationNames, TheBusyIndicatorSaysItIsLoadingInTheLanguagesForm) {
  // An empty preference stands for no chosen language and gives both forms joined by a slash.
  const struct {
    const char* lang;
    const char* heard;
  } cases[] = {{"english", "Loading"}, {"spanish", "Cargando"}, {"", "Loading/Cargando"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    BubbleTestPhone phone;
    phone.signInAsParent({1001}, c.lang);
    // The conversation's requests are left unanswered here, which keeps the indicator on long
    // enough to be read.
    phone.openAsParent();
    ASSERT_TRUE(phone.platform->activity().isOn()) << "the conversation loads";
    const std::vector<Spoken> heard{{AccessibleRole::BusyIndicator, c.heard}};
    // Comparing whole lists also fails if a second indicator is announced.
    EXPECT_EQ(spoken(phone.platform->stage(), AccessibleRole::BusyIndicator), heard);
  }
}

}  // namespace
}  // namespace qmv::scenes
