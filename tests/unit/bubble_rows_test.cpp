#include <gtest/gtest.h>

#include "bubble_test_phone.h"
#include "engine/image.h"
#include "engine/shapes.h"
#include "scenes/conversation_view/conversation_layout.h"
#include "scenes/conversation_view/row_content.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::BubbleTestPhone;
using testing::incomingText;
using testing::outgoingText;

using backend::message::read;

backend::message::Message message(const std::string& text, const json& extra = json::object()) {
  json m = {{"text", text}, {"dateTime", "3/5/24, 9:07 AM"}};
  m.update(extra);
  return read(m);
}

// Without a label the header is the bare time stamp; a label puts the stamp between blank lines
// and itself below, broken after the slash if it has two languages. The icons follow other rules:
// those for reminder and survey need their field to be 1 (for reminder the string "1" counts too),
// while a visit label brings its icon with no field at all. So reminder 2 gives the header but no
// icon.
TEST(BubbleRowContent, EachKindLabelGivesItsHeaderAndIcon) {
  const struct {
    const char* text;
    json extra;
    const char* header;
    std::vector<std::string> icons;
  } cases[] = {
      {"Hello", json::object(), "3/5/24, 9:07 AM", {}},
      {"Appointment Reminder/Recordatorio de Cita: Mon",
       {{"reminder", 1}},
       "\n\n3/5/24, 9:07 AM\n\nAppointment Reminder/\nRecordatorio de Cita:",
       {"reminder_icon.png"}},
      {"Appointment Reminder/Recordatorio de Cita: Mon",
       {{"reminder", 2}},
       "\n\n3/5/24, 9:07 AM\n\nAppointment Reminder/\nRecordatorio de Cita:",
       {}},
      {"Appointment Reminder: Mon",
       json::object(),
       "\n\n3/5/24, 9:07 AM\n\nAppointment Reminder:",
       {}},
      {"Recordatorio de Cita: lunes",
       {{"reminder", "1"}},
       "\n\n3/5/24, 9:07 AM\n\nRecordatorio de Cita:",
       {"reminder_icon.png"}},
      {"Survey Question/Pregunta de encuesta: Q",
       {{"survey", 1}},
       "\n\n3/5/24, 9:07 AM\n\nSurvey Question/\nPregunta de encuesta:",
       {"survey_icon2.png"}},
      {"Pregunta de encuesta: P",
       {{"survey", 2}},
       "\n\n3/5/24, 9:07 AM\n\nPregunta de encuesta:",
       {}},
      {"Survey Question: Q",
       {{"survey", 1}},
       "\n\n3/5/24, 9:07 AM\n\nSurvey Question:",
       {"survey_icon2.png"}},
      {"Visit Confirmation/Confirmación de Visita: V",
       json::object(),
       "\n\n3/5/24, 9:07 AM\n\nVisit Confirmation/\nConfirmación de Visita:",
       {"visit_icon.png"}},
      {"Confirmación de Visita: V",
       json::object(),
       "\n\n3/5/24, 9:07 AM\n\nConfirmación de Visita:",
       {"visit_icon.png"}},
      {"Visit Confirmation: V",
       json::object(),
       "\n\n3/5/24, 9:07 AM\n\nVisit Confirmation:",
       {"visit_icon.png"}},
      {"Visit Confirmation/Confirmación de Firma: V",
       json::object(),
       "\n\n3/5/24, 9:07 AM\n\nVisit Confirmation/\nConfirmación de Firma:",
       {"visit_icon.png"}},
      {"Confirmación de Firma: V",
       json::object(),
       "\n\n3/5/24, 9:07 AM\n\nConfirmación de Firma:",
       {"visit_icon.png"}},
      // A later label overrides the header of an earlier one.
      {"Appointment Reminder: Survey Question: both",
       {{"reminder", 1}, {"survey", 1}},
       "\n\n3/5/24, 9:07 AM\n\nSurvey Question:",
       {"reminder_icon.png", "survey_icon2.png"}},
  };
  for (const auto& c : cases) {
    const RowContent row = rowContent(message(c.text, c.extra));
    EXPECT_EQ(row.header, c.header) << c.text;
    EXPECT_EQ(row.icons, c.icons) << c.text;
    // The labels must be gone whichever one the header took. In the last case the header names
    // only the survey, yet the reminder label has to be cut out as well.
    for (const auto& label : backend::message::kindLabels()) {
      EXPECT_EQ(row.body.find(label.found), std::string::npos) << c.text;
    }
  }
}

TEST(BubbleRowContent, MarkersLeaveTheBodyAndAreCounted) {
  // Only the wrapping goes and the number itself stays. The body begins with a line break even
  // when there is no label.
  const RowContent phone = rowContent(message("Call tel:!!!555-0100!!! today", json::object()));
  EXPECT_EQ(phone.body, "\r\nCall 555-0100 today");

  const RowContent appointments =
      rowContent(message("Mon 9:00addconfirmdeclinebuttons Tue 10:00addconfirmdeclinebuttons"));
  EXPECT_EQ(appointments.body, "\r\nMon 9:00 Tue 10:00");

  const RowContent declineOnly = rowContent(message("Visit?adddeclinebuttononly"));
  EXPECT_TRUE(declineOnly.declineOnly);
  EXPECT_EQ(declineOnly.body, "\r\nVisit?");

  // The survey marker takes the id list behind it along, while the space before it stays. The
  // percent sign must come through unchanged.
  const RowContent survey = rowContent(message("Happy? 100% sure addSurveyQuestionPID:1001,1002"));
  EXPECT_TRUE(survey.surveyQuestion);
  EXPECT_EQ(survey.body, "\r\nHappy? 100% sure ");
}

// The body is split at the marker: text, marker, text gives two pieces and so one appointment;
// three markers with text after the last give four pieces and so three. confirmDecline is a
// separate answer, true even where the count is 0, and true for the decline-only marker as well.
TEST(BubbleRowContent, AppointmentsAreThePiecesAtTheMarkerLessOne) {
  const struct {
    const char* text;
    int appointments;
    bool confirmDecline;
  } cases[] = {
      {"plain text", 0, false},
      {"Reminder: Mon 3pm addconfirmdeclinebuttons thanks", 1, true},
      {"Mon 3pm addconfirmdeclinebuttons Tue 4pm addconfirmdeclinebuttons thanks", 2, true},
      {"A addconfirmdeclinebuttons B addconfirmdeclinebuttons C addconfirmdeclinebuttons end", 3,
       true},
      // A marker at the very end closes the last piece and adds none.
      {"Thursday at 4:00 PM.addconfirmdeclinebuttons", 0, true},
      {"Mon 9:00addconfirmdeclinebuttons Tue 10:00addconfirmdeclinebuttons", 1, true},
      // Counted on the body without the telephone markers, which leave nothing after this one.
      {"Call tel:!!!555!!!addconfirmdeclinebuttons!!!", 0, true},
      {"Visit?adddeclinebuttononly", 0, true},
  };
  for (const auto& c : cases) {
    const RowContent row = rowContent(message(c.text));
    EXPECT_EQ(row.appointments, c.appointments) << c.text;
    EXPECT_EQ(row.confirmDecline, c.confirmDecline) << c.text;
  }
}

TEST(BubbleRowLayout, RowIsMeasuredOnTheRawTextWithItsMarkers) {
  BubbleTestPhone phone;
  const auto layout = ConversationLayout::forScreen(phone.platform->profile());
  auto& graphics = phone.platform->stage().graphics();
  LoadedMessage plain;
  plain.record = read(incomingText("a", 1, "Short"));
  LoadedMessage marked;
  marked.record =
      read(incomingText("b", 1, "Short addconfirmdeclinebuttons " + std::string(60, 'x')));
  const double plainHeight = rowHeight(layout, graphics, plain);
  EXPECT_GT(rowHeight(layout, graphics, marked), plainHeight);
  // The time stamp and the text stand on two lines, "\r\n" counting as one break.
  engine::TextStyle style;
  style.fontSize = layout.fontSize;
  const double oneLine = graphics.measureText("x", style, layout.textWidth()).height;
  EXPECT_NEAR(*plain.textHeight, 2 * oneLine, 0.5);
  EXPECT_DOUBLE_EQ(plainHeight, 2 * layout.verticalPadding() + *plain.textHeight);
}

TEST(BubbleRowLayout, WideImagesTakeEightyPercentOfTheBubble) {
  BubbleTestPhone phone;
  const auto layout = ConversationLayout::forScreen(phone.platform->profile());
  const auto small = shownImageSize(layout, 100, 50);
  EXPECT_DOUBLE_EQ(small.width, 100);
  // Wider than the limit, so the width is cut to 0.8 of the bubble and the height shrinks by the
  // same factor. In a bubble 600 wide the image would be 480 by 150, half of 960 by 300.
  const auto wide = shownImageSize(layout, 960, 300);
  EXPECT_DOUBLE_EQ(wide.width, 0.8 * layout.bubbleWidth());
  EXPECT_DOUBLE_EQ(wide.height, 300 * 0.8 * layout.bubbleWidth() / 960);
}

TEST(BubbleRowDrawing, OwnBubblesStandRightInBluePartnersLeftInGrey) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerConversation(json::array({incomingText("a", 1, "from Lucía")}),
                           json::array({outgoingText("b", 2, "from Ana")}));
  const auto& layout = phone.scene().layout();
  const auto bubbleOf = [&](std::size_t row) -> engine::Rect* {
    for (const auto& child : phone.messageRow(row)->children()) {
      auto* rect = dynamic_cast<engine::Rect*>(child.get());
      if (rect && rect->cornerRadius() == 20) return rect;
    }
    return nullptr;
  };
  ASSERT_TRUE(bubbleOf(0) && bubbleOf(1));
  // Each stands against its side of the table, wholly inside it.
  const auto partner = bubbleOf(0)->bounds();
  const auto own = bubbleOf(1)->bounds();
  EXPECT_GE(partner.x, 0);
  EXPECT_LT(partner.x, 5);
  EXPECT_LE(own.x + own.width, layout.tableWidth());
  EXPECT_GT(own.x + own.width, layout.tableWidth() - 5);
  EXPECT_EQ(bubbleOf(0)->fillColor(), engine::Color::rgb255(240, 240, 240));
  EXPECT_EQ(bubbleOf(1)->fillColor(), engine::Color::rgb255(10, 73, 255));
  EXPECT_DOUBLE_EQ(bubbleOf(1)->width(), layout.bubbleWidth());
  // Under the newest bubble, the viewer's own, how it fared.
  EXPECT_EQ(phone.rowTexts(1),
            (std::vector<std::string>{"\r\nfrom Ana", "11/14/23, 9:12 AM", "Delivered"}));
}

TEST(BubbleRowDrawing, ARowDrawnAgainStartsFromItsMessage) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerConversation(
      json::array({incomingText("r", 1, "Appointment Reminder: tel:!!!555!!!", {{"reminder", 1}})}),
      json::array());
  const auto first = phone.rowTexts(0);
  phone.table().reloadData();
  EXPECT_EQ(phone.rowTexts(0), first);
  EXPECT_EQ(first.front(), "\r\n 555");
  std::size_t icons = 0;
  for (const auto& child : phone.messageRow(0)->children()) {
    auto* image = dynamic_cast<engine::Image*>(child.get());
    icons += image && image->file() == "reminder_icon.png";
  }
  EXPECT_EQ(icons, 1u);
}

}  // namespace
}  // namespace qmv::scenes
