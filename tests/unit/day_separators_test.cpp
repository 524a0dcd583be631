#include "scenes/conversation_view/day_separators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "bubble_test_phone.h"
#include "core/local_date.h"
#include "engine/image.h"
#include "engine/text_input.h"
#include "scenes/conversation_view/input_panel.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::BubbleTestPhone;
using qmv::testing::incomingText;
using qmv::testing::Match;
using qmv::testing::outgoingText;
using Kind = ConversationRow::Kind;

// Test binaries run in America/Chicago (UTC-6 in November).

std::shared_ptr<LoadedMessage> createdAt(const std::string& iso, const std::string& mDate = "") {
  auto message = std::make_shared<LoadedMessage>();
  message->record.createdAt = iso;
  message->record.MDate = mDate;
  return message;
}

TEST(DaySeparators, TitlesSayTodayYesterdayOrTheDateInTheLanguagesForm) {
  const std::int64_t now = core::localEpochMs(2023, 11, 14, 16, 13);
  struct Case {
    std::string day;
    core::Language language;
    std::string title;
  };
  const Case cases[] = {
      {"2023-11-14", core::Language::English, "Today"},
      {"2023-11-14", core::Language::Spanish, "Hoy"},
      {"2023-11-14", core::Language::Both, "Today/Hoy"},
      {"2023-11-13", core::Language::English, "Yesterday"},
      {"2023-11-13", core::Language::Both, "Yesterday/Ayer"},
      {"2023-11-10", core::Language::English, "Friday, November 10"},
      {"2023-11-10", core::Language::Spanish, "viernes, 10 de noviembre"},
      {"2023-11-01", core::Language::Both, "Wednesday, November 1\nmiércoles, 1 de noviembre"},
      // A day of another year names its year.
      {"2022-12-31", core::Language::English, "Saturday, December 31, 2022"},
      {"2022-12-31", core::Language::Spanish, "sábado, 31 de diciembre de 2022"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dayTitle(c.day, now, c.language), c.title) << c.day;
  }
  // Just after midnight, the evening before is yesterday.
  EXPECT_EQ(dayTitle("2023-11-14", core::localEpochMs(2023, 11, 15, 0, 5), core::Language::English),
            "Yesterday");
}

// A record without its writer's date falls on the local date of its creation on this phone.
TEST(DaySeparators, ASeparatorGoesAboveTheFirstMessageOfEachLocalDay) {
  const std::int64_t now = core::localEpochMs(2023, 11, 14, 16, 13);
  const LoadedMessages messages = {
      createdAt("2023-11-13T23:00:00.000Z"),  // 17:00 on the 13th in Chicago
      createdAt(
          "2023-11-14T01:00:00.000Z"),  // 19:00 on the 13th: a new UTC day, the same local one
      createdAt("2023-11-14T05:30:00.000Z"),  // 23:30 on the 13th
      createdAt("2023-11-14T06:30:00.000Z"),  // 00:30 on the 14th: past local midnight
      createdAt(""),                          // written just now, not stored yet
  };
  const ConversationRows rows = conversationRows(messages, now);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0].kind, Kind::Day);
  EXPECT_EQ(rows[0].day, "2023-11-13");
  for (std::size_t i : {1u, 2u, 3u}) {
    EXPECT_EQ(rows[i].kind, Kind::Message);
    EXPECT_EQ(rows[i].message, i - 1);
  }
  EXPECT_EQ(rows[4].kind, Kind::Day);
  EXPECT_EQ(rows[4].day, "2023-11-14");
  EXPECT_EQ(rows[5].message, 3u);
  EXPECT_EQ(rows[6].message, 4u) << "a text not stored yet is of today";
  EXPECT_TRUE(conversationRows({}, now).empty());
}

// The writer's date is the day its bubble's time stamp shows, also for a text stored later.
TEST(DaySeparators, AMessageFallsOnTheDayItsWriterDatedIt) {
  const std::int64_t now = core::localEpochMs(2023, 11, 14, 16, 13);
  EXPECT_EQ(messageDay(*createdAt("2023-11-14T15:00:00.000Z", "2023-11-12"), now), "2023-11-12");
  EXPECT_EQ(messageDay(*createdAt("2023-11-14T15:00:00.000Z", "not a date"), now), "2023-11-14");
}

class ConversationDays : public ::testing::Test {
 protected:
  // The separators' titles and the messages' ids, row by row.
  std::vector<std::string> shownRows() {
    std::vector<std::string> shown;
    const auto& scene = phone.scene();
    for (const auto& row : scene.rows()) {
      shown.push_back(row.kind == Kind::Day ? "[" + row.day + "]"
                                            : scene.messages()[row.message]->record.objectId);
    }
    return shown;
  }
  // A conversation of many rows, so that the view scrolls.
  json longDay(const std::string& prefix, int from, int count, bool fromTherapist = true) {
    json messages = json::array();
    for (int i = 0; i < count; ++i) {
      messages.push_back(qmv::testing::conversationText(
          fromTherapist, prefix + std::to_string(i), from + i,
          "A text long enough to take a few lines of the bubble, one after the other"));
    }
    return messages;
  }

  BubbleTestPhone phone;
};

TEST_F(ConversationDays, TheTableShowsEachDaysSeparatorTitledInTheLanguagesForm) {
  phone.signInAsParent({1001}, "spanish");
  phone.openAsParent();
  phone.answerConversation(
      json::array(
          {incomingText("today", 1, "Hola"),
           incomingText("before", 2, "Antes",
                        {{"createdAt", "2023-11-12T18:00:00.000Z"}, {"MDate", "2023-11-12"}})}),
      json::array(
          {outgoingText("yesterday", 3, "Ayer",
                        {{"createdAt", "2023-11-13T18:00:00.000Z"}, {"MDate", "2023-11-13"}})}));
  EXPECT_EQ(shownRows(), (std::vector<std::string>{"[2023-11-12]", "before", "[2023-11-13]",
                                                   "yesterday", "[2023-11-14]", "today"}));
  const auto separatorTitle = [this](std::size_t row) {
    const engine::Group* drawn = phone.table().rowGroup(row);
    if (!drawn) return std::string("not drawn");
    for (const auto& child : drawn->children()) {
      if (const auto* text = dynamic_cast<const engine::Text*>(child.get())) return text->text();
    }
    return std::string();
  };
  EXPECT_EQ(separatorTitle(0), "domingo, 12 de noviembre");
  EXPECT_EQ(separatorTitle(2), "Ayer");
  EXPECT_EQ(separatorTitle(4), "Hoy");
}

TEST_F(ConversationDays, ATextSentOnANewDayGetsItsSeparator) {
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerConversation(json::array({incomingText("yesterday", 1, "Hi",
                                                     {{"createdAt", "2023-11-13T18:00:00.000Z"},
                                                      {"MDate", "2023-11-13"}})}),
                           json::array());
  auto& input = phone.scene().inputPanel();
  auto tap = [this](const engine::DisplayObject& object) {
    const auto box = object.contentBounds();
    auto& stage = phone.platform->stage();
    stage.touch(engine::TouchPhase::Began, box.x + box.width / 2, box.y + box.height / 2);
    stage.touch(engine::TouchPhase::Ended, box.x + box.width / 2, box.y + box.height / 2);
    phone.run();
  };
  tap(input.inputTextField());
  phone.advance(500);
  input.inputTextBox().typeText("Good morning");
  phone.advance(250);
  tap(input.sendButton());
  const auto rows = shownRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2], "[2023-11-14]");
  EXPECT_EQ(phone.table().numRows(), rows.size());
  EXPECT_EQ(phone.scene().rowOfMessage(1), 3u);
}

TEST_F(ConversationDays, OpensAtTheOldestMessageWaitingForTheViewersAnswer) {
  phone.signInAsParent();
  phone.openAsParent();
  json incoming = longDay("early", 0, 12);
  // Answered, or the viewer's own: nothing waits on these.
  incoming.push_back(incomingText("answered", 20, "Survey Question: Was it good?addSurveyQuestion",
                                  {{"survey", 1}, {"answered", true}}));
  incoming.push_back(incomingText(
      "waiting", 21, "Appointment Reminder:\nThursday 4:00 PM\naddconfirmdeclinebuttons",
      {{"reminder", 1}, {"createdAt", "2023-11-14T15:21:00.000Z"}}));
  for (auto& later : longDay("late", 30, 12)) incoming.push_back(later);
  incoming.push_back(
      incomingText("second", 50, "Survey Question: And now?addSurveyQuestion", {{"survey", 1}}));
  phone.answerConversation(incoming, json::array());
  const auto& scene = phone.scene();
  std::size_t waiting = 0;
  for (std::size_t i = 0; i < scene.messages().size(); ++i) {
    if (scene.messages()[i]->record.objectId == "waiting") waiting = i;
  }
  const std::size_t row = *scene.rowOfMessage(waiting);
  double top = 0;
  for (std::size_t i = 0; i < row; ++i) top += phone.table().rowHeight(i);
  EXPECT_NEAR(phone.table().scrollOffset(), top, 1);
  EXPECT_LT(phone.table().scrollOffset(), phone.table().maxScrollOffset() - 1);
  EXPECT_NE(phone.table().rowGroup(row), nullptr) << "the waiting row is drawn";
}

// A conversation longer than its newest page: the newest rows show first, at the end, without
// the separator of their first day, which may begin among the older messages. Once the older
// ones are in above them, each day has one separator, at its first message, and the conversation
// opens at the reminder of the older part that waits for the viewer's answer.
TEST_F(ConversationDays, TheOlderPartBringsItsSeparatorsAndTheOpeningAtTheAnswerWaiting) {
  constexpr int kNewest = backend::message::kNewestPageSize;
  const auto on = [](const std::string& day, int second) {
    char iso[32];
    std::snprintf(iso, sizeof iso, "%sT16:%02d:%02d.000Z", day.c_str(), second / 60, second % 60);
    return json{{"createdAt", iso}, {"MDate", day}};
  };
  // The 13th: ten texts, the reminder, ten texts. The 14th: more texts than the newest page.
  std::vector<std::string> expected{"[2023-11-13]"};
  const auto add = [&](const std::string& id, const std::string& day, int second,
                       const std::string& text, json extra = json::object()) {
    extra.update(on(day, second));
    phone.backend.add("Message", qmv::testing::conversationText(true, id, 0, text, extra));
    expected.push_back(id);
  };
  for (int i = 0; i < 21; ++i) {
    if (i == 10) {
      add("reminder", "2023-11-13", i,
          "Appointment Reminder:\nThursday 4:00 PM\naddconfirmdeclinebuttons", {{"reminder", 1}});
    } else {
      add("d13-" + std::to_string(i), "2023-11-13", i, "A text of the day before");
    }
  }
  expected.push_back("[2023-11-14]");
  for (int i = 0; i < kNewest + 20; ++i) {
    add("d14-" + std::to_string(i), "2023-11-14", i, "A text of today");
  }
  phone.signInAsParent();
  phone.openAsParent();
  phone.backend.answer(Match::query("Message"));  // the newest page, both directions
  ASSERT_TRUE(phone.scene().isLoading());
  engine::TableView& table = phone.table();
  for (const auto& row : phone.scene().rows()) {
    EXPECT_EQ(row.kind, Kind::Message) << "the 14th may begin among the older messages";
  }
  EXPECT_DOUBLE_EQ(table.scrollOffset(), table.maxScrollOffset()) << "the newest rows at the end";
  // Where each drawn message stands in the view.
  const auto onScreen = [&] {
    std::map<std::string, double> tops;
    for (std::size_t i = 0; i < table.numRows(); ++i) {
      const auto& row = phone.scene().rows()[i];
      const auto* drawn = table.rowGroup(i);
      if (drawn && row.kind == Kind::Message) {
        tops[phone.scene().messages()[row.message]->record.objectId] =
            drawn->y() - table.scrollOffset();
      }
    }
    return tops;
  };

  phone.answerFromStore();
  ASSERT_FALSE(phone.scene().isLoading());
  EXPECT_EQ(shownRows(), expected);
  EXPECT_EQ(table.numRows(), expected.size());
  const auto rows = shownRows();
  const auto reminder =
      static_cast<std::size_t>(std::find(rows.begin(), rows.end(), "reminder") - rows.begin());
  double top = 0;
  for (std::size_t i = 0; i < reminder; ++i) top += table.rowHeight(i);
  EXPECT_NEAR(table.scrollOffset(), top, 1) << "opened at the reminder once the whole is in";
  EXPECT_NE(table.rowGroup(reminder), nullptr) << "the reminder's row is drawn";
  const auto opened = onScreen();
  // Measuring the rows around it moves nothing on screen.
  phone.advance(10'000);
  EXPECT_EQ(table.estimatedRows(), 0u);
  for (const auto& [id, at] : opened) {
    ASSERT_TRUE(onScreen().count(id)) << id;
    EXPECT_NEAR(onScreen().at(id), at, 1e-6) << id;
  }
}

TEST_F(ConversationDays, WithNothingWaitingItOpensAtTheEnd) {
  phone.signInAsParent();
  phone.openAsParent();
  json incoming = longDay("plain", 0, 24);
  // The viewer's own reminder-like text waits on nobody here.
  incoming.push_back(outgoingText("own", 40, "Appointment Reminder: mine", {{"reminder", 1}}));
  phone.answerConversation(incoming, json::array());
  EXPECT_GT(phone.table().maxScrollOffset(), 0);
  EXPECT_NEAR(phone.table().scrollOffset(), phone.table().maxScrollOffset(), 1);
}

// A date of another year in both languages, at the largest text size, wraps inside its pill and
// the pill inside the screen, on both phones.
TEST(DaySeparators, ALongDateAtTheLargestSizeWrapsInsideTheScreen) {
  const std::string title =
      dayTitle("2026-12-30", core::localEpochMs(2027, 1, 2, 9, 0), core::Language::Both);
  for (const char* device : {"iphone", "android"}) {
    SCOPED_TRACE(device);
    BubbleTestPhone phone(device);
    auto& stage = phone.platform->stage();
    const auto layout = ConversationLayout::forScreen(stage.profile(), false, 2.0);
    const double height = dayRowHeight(layout, stage.graphics(), title);
    engine::Group& row = *stage.root().newGroup();
    drawDayRow(row, layout.width, height, layout, title);
    for (const auto& child : row.children()) {
      const engine::Bounds box = child->contentBounds();
      EXPECT_GE(box.x, 0);
      EXPECT_LE(box.x + box.width, layout.width);
      EXPECT_LE(box.height, height);
    }
  }
}

}  // namespace
}  // namespace qmv::scenes
