#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "answer_rows_driver.h"
#include "bubble_test_phone.h"
#include "scenes/conversation_view/conversation_query.h"
#include "scenes/conversation_view/day_separators.h"
#include "scenes/conversation_view/mark_read.h"
#include "scenes/conversation_view/shown_text.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::BubbleTestPhone;
using testing::incomingText;
using testing::Match;
using testing::outgoingText;

TEST(BubbleWindow, StartsOnTheLocalDateFourteenDaysBefore) {
  // 1,700,000,000,000 ms is 14 November 2023, 16:13 in Chicago; the window crosses the end of
  // daylight saving time on 5 November, which must not move it by a day.
  EXPECT_EQ(conversationWindowStart(1'700'000'000'000), "2023-10-31");
  // Just after local midnight and just before it: the date counts, not the hours.
  EXPECT_EQ(conversationWindowStart(1'699'941'660'000), "2023-10-31");  // 14 Nov 00:01
  // Fourteen times 24 hours back from here would be 1 November, 00:59, because of the hour gained
  // on 5 November. The start must therefore be counted in calendar days.
  EXPECT_EQ(conversationWindowStart(1'700'027'940'000), "2023-10-31");  // 14 Nov 23:59
}

// A conversation of fewer messages than the newest page costs one request, whatever its
// directions hold.
TEST(BubbleLoading, AsksForBothDirectionsInOneQueryOnTheConversationsFieldsAndWindow) {
  const struct {
    const char* name;
    bool parent;
    json directions;
  } cases[] = {
      {"a parent and her therapist",
       true,
       {{{"parentReceiverID", 501}, {"parentSenderID", 12}},
        {{"parentReceiverID", 12}, {"parentSenderID", 501}}}},
      {"a therapist and the office, on the practice's fields",
       false,
       {{{"receiverID", 12}, {"senderID", 156}}, {{"receiverID", 156}, {"senderID", 12}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BubbleTestPhone phone;
    if (c.parent) {
      phone.signInAsParent();
      phone.openAsParent();
    } else {
      phone.signInAsTherapist();
      phone.open(156, "therapist");
    }
    EXPECT_TRUE(phone.platform->activity().isOn());
    const auto asked = phone.backend.open(Match::query("Message"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].where(), (json{{"$or", c.directions}, {"MDate", {{"$gte", "2023-10-31"}}}}));
    EXPECT_TRUE(phone.hasPending(Match::query("Message").params(
        {{"limit", backend::message::kNewestPageSize}, {"order", "-createdAt,-objectId"}})));
    phone.answerResults(Match::query("Message"), json::array());
    EXPECT_FALSE(phone.hasPending(Match::query("Message"))) << "one query is the whole window";
    EXPECT_FALSE(phone.platform->activity().isOn());
    EXPECT_EQ(phone.table().numRows(), 0u);
  }
}

// A message of the conversation created `second` seconds into 14 November 2023 (UTC).
json textAt(bool fromTherapist, int second, const std::string& id,
            const json& extra = json::object()) {
  char createdAt[32];
  std::snprintf(createdAt, sizeof createdAt, "2023-11-14T%02d:%02d:%02d.000Z", second / 3600,
                second / 60 % 60, second % 60);
  json fields = {{"createdAt", createdAt}};
  fields.update(extra);
  return testing::conversationText(fromTherapist, id, 0, "text " + id, fields);
}

// The first screen asks for the conversation's newest page only; a conversation that fills it is
// read on from that page's oldest time, page by page, oldest first, both directions in each page.
TEST(BubbleLoading, AConversationBeyondItsNewestPageIsReadOnInPagesOfOlderMessages) {
  constexpr int kNewest = backend::message::kNewestPageSize;
  constexpr int kPage = backend::message::kConversationPageSize;
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  json newest = json::array();
  for (int i = 0; i < kNewest; ++i) {
    newest.push_back(textAt(true, 5000 - i, "new" + std::to_string(i)));
  }
  phone.answerResults(Match::query("Message"), newest);
  EXPECT_EQ(phone.table().numRows(), static_cast<std::size_t>(kNewest - 1))
      << "all but the messages of the page's oldest moment, which may have more beside them";
  EXPECT_TRUE(phone.scene().isLoading());

  const json olderWhere = {
      {"$or",
       {{{"parentReceiverID", 501}, {"parentSenderID", 12}},
        {{"parentReceiverID", 12}, {"parentSenderID", 501}}}},
      {"MDate", {{"$gte", "2023-10-31"}}},
      {"createdAt", {{"$lte", {{"__type", "Date"}, {"iso", "2023-11-14T01:22:31.000Z"}}}}}};
  EXPECT_TRUE(phone.hasPending(Match::query("Message", olderWhere)
                                   .params({{"limit", kPage}, {"order", "createdAt,objectId"}})));
  json older = json::array({newest.back()});  // the page's oldest, again
  for (int i = 1; i < kPage; ++i) older.push_back(textAt(true, i, "old" + std::to_string(i)));
  phone.answerResults(Match::query("Message"), older);
  EXPECT_TRUE(phone.hasPending(Match::query("Message", olderWhere).params({{"skip", kPage}})));
  phone.answerResults(Match::query("Message"), json::array({textAt(true, 2000, "last")}));
  EXPECT_FALSE(phone.hasPending(Match::query("Message"))) << "a short page ends the window";
  EXPECT_FALSE(phone.scene().isLoading());
  EXPECT_EQ(phone.scene().messages().size(), static_cast<std::size_t>(kNewest + kPage));
  EXPECT_EQ(phone.table().numRows(), phone.scene().messages().size() + 1)
      << "with their day's separator";
}

// Whatever the lengths of the two directions and wherever the newest page ends, also inside a
// moment that messages of both directions share, the conversation holds each of its messages
// once, in order.
TEST(BubbleLoading, HoldsEveryMessageOnceWhereverTheNewestPageEnds) {
  constexpr int kNewest = backend::message::kNewestPageSize;
  const struct {
    const char* name;
    int incoming;
    int outgoing;
    int shareAMoment;  // the oldest messages of each direction created in one moment
  } cases[] = {
      {"short directions", 7, 3, 0},
      {"a page exactly", kNewest, 0, 0},
      {"one more than a page", kNewest + 1, 2, 0},
      {"the outgoing direction beyond the page", 4, 3 * kNewest, 0},
      {"both beyond", 2 * kNewest + 20, kNewest + 30, 0},
      {"the page ends inside a moment", kNewest + 10, 5, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BubbleTestPhone phone;
    std::vector<std::string> expected;
    const auto add = [&](bool incoming, int count) {
      for (int i = 0; i < count; ++i) {
        const std::string id = (incoming ? "in" : "out") + std::to_string(1000 + i);
        const int second = i < c.shareAMoment ? 0 : 2 * i + (incoming ? 1 : 2);
        phone.backend.add("Message", textAt(incoming, second, id));
        expected.push_back(id);
      }
    };
    add(true, c.incoming);
    add(false, c.outgoing);
    // Of other conversations: never asked for.
    phone.backend.add("Message", textAt(true, 7, "other-parent", {{"parentReceiverID", 502}}));
    phone.backend.add("Message", textAt(false, 8, "other-partner", {{"parentReceiverID", 14}}));
    phone.signInAsParent();
    phone.openAsParent();
    phone.answerFromStore();

    std::vector<std::string> loaded;
    std::string previous;
    for (const auto& message : phone.scene().messages()) {
      loaded.push_back(message->record.objectId);
      EXPECT_LE(previous, message->record.createdAt) << message->record.objectId;
      previous = message->record.createdAt;
    }
    std::sort(loaded.begin(), loaded.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(phone.table().numRows(), expected.size() + 1) << "with their day's separator";
    EXPECT_FALSE(phone.platform->activity().isOn());
  }
}

TEST(BubbleLoading, TakesOnlyTheTwoDirectionsOfThisConversation) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerConversation(
      json::array({incomingText("mine", 1, "to me"),
                   incomingText("other-receiver", 2, "x", {{"parentReceiverID", 502}}),
                   incomingText("other-sender", 3, "x", {{"parentSenderID", 14}}),
                   incomingText("practice-fields", 4, "x",
                                {{"parentSenderID", nullptr}, {"senderID", 12}})}),
      json::array({outgoingText("sent", 5, "from me"),
                   outgoingText("to-someone-else", 6, "x", {{"parentReceiverID", 14}})}));
  std::vector<std::string> ids;
  for (const auto& message : phone.scene().messages()) {
    ids.push_back(message->record.objectId);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"mine", "sent"}));
}

TEST(BubbleLoading, SortsBothDirectionsTogetherByCreationTime) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerConversation(
      json::array({incomingText("c", 30, "third"), incomingText("a", 10, "first")}),
      json::array({outgoingText("d", 40, "fourth"), outgoingText("b", 20, "second")}));
  std::string order;
  for (const auto& message : phone.scene().messages()) {
    order += message->record.objectId;
  }
  EXPECT_EQ(order, "abcd");
  EXPECT_EQ(phone.table().numRows(), 5u) << "the four and their day's separator";
}

// A page that did not answer would leave a conversation that passes for the whole one: the load
// ends as not loaded, with nothing on the screen, nothing marked read and the busy indicator off,
// also when the newest rows, or older ones, were already shown.
TEST(BubbleLoading, AFailedPageEndsTheLoadAsNotLoaded) {
  const char* const kUnavailable = "<html><body>503 Service Unavailable</body></html>";
  constexpr int kNewest = backend::message::kNewestPageSize;
  const struct {
    const char* name;
    int answered;  // the pages answered before the one that fails
  } cases[] = {
      {"the newest page fails", 0},
      {"the first page of older messages fails", 1},
      {"a later page of older messages fails", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BubbleTestPhone phone;
    for (int i = 0; i < kNewest + backend::message::kConversationPageSize + 5; ++i) {
      phone.backend.add("Message", textAt(i % 2 == 0, i, "m" + std::to_string(i)));
    }
    phone.signInAsParent();
    phone.openAsParent();
    for (int page = 0; page < c.answered; ++page) phone.backend.answer(Match::query("Message"));
    if (c.answered > 0) {
      ASSERT_GT(phone.table().numRows(), 0u) << "the newest rows show first";
    }
    phone.respond(phone.pending(Match::query("Message")), 503, kUnavailable);
    EXPECT_FALSE(phone.hasPending(Match::query("Message"))) << "nothing more is asked";
    EXPECT_TRUE(phone.scene().messages().empty());
    EXPECT_EQ(phone.table().numRows(), 0u);
    EXPECT_TRUE(phone.scene().loadFailed());
    EXPECT_EQ(phone.countSent(Match::batch()), 0u);
    EXPECT_FALSE(phone.platform->activity().isOn());
  }
}

// The first screen of a long conversation is its newest rows at the end of the view, under the
// busy indicator; the older rows come above them without moving what is on screen, and only then
// is the conversation marked read and the indicator off.
TEST(BubbleLoading, TheOlderRowsComeAboveTheNewestWithoutMovingWhatIsOnScreen) {
  for (const bool scrolledUp : {false, true}) {
    SCOPED_TRACE(scrolledUp ? "scrolled up meanwhile" : "at the end");
    BubbleTestPhone phone;
    for (int i = 0; i < 300; ++i) {
      std::string text = "message " + std::to_string(i);
      for (int w = 0; w < i * 7 % 40; ++w) text += " words";
      json message = textAt(i % 3 != 0, 10 * i, "m" + std::to_string(i));
      message["text"] = text;
      phone.backend.add("Message", message);
    }
    phone.signInAsParent();
    phone.openAsParent();
    phone.backend.answer(Match::query("Message"));
    engine::TableView& table = phone.table();
    // The newest page but its oldest moment, which may have more messages beside it.
    ASSERT_EQ(table.numRows(), static_cast<std::size_t>(backend::message::kNewestPageSize - 1));
    EXPECT_EQ(phone.scene().messages().back()->record.objectId, "m299");
    EXPECT_DOUBLE_EQ(table.scrollOffset(), table.maxScrollOffset());
    EXPECT_TRUE(phone.platform->activity().isOn());
    EXPECT_EQ(phone.countSent(Match::batch()), 0u) << "nothing is marked before the whole is in";
    if (scrolledUp) table.scrollTo(table.scrollOffset() - 300);

    // Where each drawn message stands in the view.
    const auto onScreen = [&] {
      std::map<std::string, double> tops;
      for (std::size_t i = 0; i < phone.scene().messages().size(); ++i) {
        if (const auto* row = phone.messageRow(i)) {
          tops[phone.scene().messages()[i]->record.objectId] = row->y() - table.scrollOffset();
        }
      }
      return tops;
    };
    // The same messages at the same places, but for the rounding of the added heights.
    const auto stayed = [](const std::map<std::string, double>& now,
                           const std::map<std::string, double>& before) {
      ASSERT_EQ(now.size(), before.size());
      for (const auto& [id, top] : before) {
        ASSERT_TRUE(now.count(id)) << id;
        EXPECT_NEAR(now.at(id), top, 1e-6) << id;
      }
    };
    const auto shown = onScreen();
    phone.answerFromStore();
    EXPECT_EQ(phone.scene().messages().size(), 300u);
    EXPECT_EQ(table.numRows(), 301u) << "with their day's separator, above the oldest";
    EXPECT_EQ(phone.scene().rowOfMessage(0), 1u);
    EXPECT_EQ(phone.scene().messages().front()->record.objectId, "m0");
    stayed(onScreen(), shown);
    EXPECT_EQ(table.scrollOffset() >= table.maxScrollOffset(), !scrolledUp);
    EXPECT_FALSE(phone.platform->activity().isOn());
    EXPECT_EQ(phone.countSent(Match::batch()), 4u) << "the 200 unread messages, 50 a batch";
    phone.advance(10'000);
    EXPECT_EQ(table.estimatedRows(), 0u);
    stayed(onScreen(), shown);  // nor does measuring the older rows move it
  }
}

// Each reminder is drawn from the one record the backend holds for it, so its buttons show only
// while the backend holds it unanswered: in the newest rows, in the older ones, and in a moment
// that the newest page ends inside.
TEST(BubbleLoading, AReminderShowsItsButtonsOnlyWhileTheBackendHoldsItUnanswered) {
  BubbleTestPhone phone;
  const auto reminder = [](int second, const std::string& id, bool answered) {
    json message = textAt(true, second, id,
                          {{"reminder", 1},
                           {"apptTime", "Thursday 4:00 PM"},
                           {"fromTID", 12},
                           {"ptName", "Sofía Peña"},
                           {"saturdayReminder", 0},
                           {"pid", 1001},
                           {"answered", answered},
                           {"confirmed", answered}});
    message["text"] =
        "Appointment Reminder:\n\n\n\nSofía has therapy on Thursday at 4:00 PM.\n"
        "addconfirmdeclinebuttons";
    return message;
  };
  // 120 messages a minute apart; the newest page of 50 ends at minute 70, which three share.
  const std::map<std::string, bool> reminders = {
      {"r-newest-answered", true}, {"r-newest-open", false},   {"r-moment-a", true},
      {"r-moment-z", true},        {"r-older-answered", true}, {"r-older-open", false}};
  const std::map<int, std::string> reminderAt = {{110, "r-newest-answered"},
                                                 {100, "r-newest-open"},
                                                 {30, "r-older-answered"},
                                                 {20, "r-older-open"}};
  for (int minute = 0; minute < 120; ++minute) {
    if (minute == 69 || minute == 71) continue;  // these two stand at minute 70
    const auto at = reminderAt.find(minute);
    phone.backend.add("Message", at != reminderAt.end()
                                     ? reminder(60 * minute, at->second, reminders.at(at->second))
                                     : textAt(true, 60 * minute, "t" + std::to_string(minute)));
  }
  phone.backend.add("Message", reminder(60 * 70, "r-moment-a", true));
  phone.backend.add("Message", reminder(60 * 70, "r-moment-z", true));
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerFromStore();
  phone.advance(10'000);

  testing::AnswerRowsDriver rows(phone);
  engine::TableView& table = phone.table();
  std::set<std::string> drawn;
  double top = 0;
  for (std::size_t i = 0; i < table.numRows(); ++i) {
    const ConversationRow& row = phone.scene().rows()[i];
    const std::string& id = phone.scene().messages()[row.message]->record.objectId;
    if (row.kind == ConversationRow::Kind::Message && reminders.count(id)) {
      table.scrollTo(top);
      const auto buttons = rows.shownButtons(row.message);
      EXPECT_EQ(buttons.empty(), reminders.at(id)) << id;
      drawn.insert(id);
    }
    top += table.rowHeight(i);
  }
  EXPECT_EQ(drawn.size(), reminders.size());
}

TEST(BubbleMarkRead, MarksWhatNeedsNoAnswerAndNothingElse) {
  const struct {
    const char* name;
    json extra;
    bool fromPartner;
    bool marked;
  } cases[] = {
      {"plain text", json::object(), true, true},
      {"missing read", {{"read", nullptr}}, true, false},
      {"already read", {{"read", true}}, true, false},
      {"own message", json::object(), false, false},
      {"survey", {{"survey", 1}}, true, false},
      {"answered survey", {{"survey", 1}, {"answered", true}}, true, true},
      {"reminder", {{"reminder", 1}}, true, false},
      {"visit confirmation", {{"signatureConfirmation", 2}}, true, false},
      {"visit confirmation with image",
       {{"signatureConfirmation", 1}, {"imgFile", {{"name", "sig.png"}}}},
       true,
       true},
  };
  for (const auto& c : cases) {
    json message = testing::conversationText(c.fromPartner, "m", 1, "hi", c.extra);
    if (message["read"].is_null()) message.erase("read");
    EXPECT_EQ(mayMarkRead(backend::message::read(message), BubbleTestPhone::kParent), c.marked)
        << c.name;
  }
}

// The marked messages' updates, in order, from every batch sent.
std::vector<testing::BackendRequest> batchedUpdates(const BubbleTestPhone& phone) {
  // Unpacks the single updates from inside the batch requests; they do not count as requests of
  // their own.
  return phone.backend.batched(Match::any());
}

TEST(BubbleMarkRead, SendsReadWithTheVersionForEachMarkedMessage) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerConversation(
      json::array({incomingText("seen", 1, "hi"), incomingText("survey", 2, "q", {{"survey", 1}})}),
      json::array({outgoingText("mine", 3, "hello")}));
  EXPECT_EQ(phone.countSent(Match::batch()), 1u);
  EXPECT_EQ(phone.countSent(Match::update("Message")), 0u) << "only through the batch";
  const auto updates = batchedUpdates(phone);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_TRUE(Match::update("Message", "seen", {{"read", true}, {"onUpdate", 1.56}})(updates[0]));
}

TEST(BubbleMarkRead, ManyMessagesGoInBatchesOfFiftyThatTheBackendApplies) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  for (int i = 0; i < 120; ++i) {
    phone.backend.add("Message", incomingText("m" + std::to_string(i), i % 60, "text"));
  }
  phone.answerFromStore();

  const auto batches = phone.backend.sent(Match::batch());
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(testing::batchedRequests(batches[0]).size(), 50u);
  EXPECT_EQ(testing::batchedRequests(batches[1]).size(), 50u);
  EXPECT_EQ(testing::batchedRequests(batches[2]).size(), 20u);
  std::set<std::string> ids;
  for (const auto& update : batchedUpdates(phone)) {
    EXPECT_TRUE(Match::update("Message", "", {{"read", true}, {"onUpdate", 1.56}})(update));
    ids.insert(update.objectId);
  }
  EXPECT_EQ(ids.size(), 120u);

  phone.backend.serve(Match::batch());
  for (const auto& [id, stored] : phone.backend.records("Message")) {
    EXPECT_EQ(stored.value("read", false), true) << id;
  }
}

TEST(BubbleMarkRead, AFailedBatchIsNotRetriedAndTheMessagesStayReadOnTheScreen) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerConversation(json::array({incomingText("a", 1, "hi"), incomingText("b", 2, "there")}),
                           json::array());
  phone.fail(Match::batch());
  phone.advance(60'000);
  EXPECT_EQ(phone.countSent(Match::batch()), 1u);
  EXPECT_EQ(phone.countSent(Match::writes()), 1u);
  for (const auto& loaded : phone.scene().messages()) {
    EXPECT_EQ(loaded->record.read, true);
  }
  EXPECT_TRUE(phone.alerts().empty());
}

TEST(BubbleScroll, ShortConversationStaysAtTheTopAndALongOneShowsItsEnd) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerConversation(json::array({incomingText("a", 1, "hi")}), json::array());
  EXPECT_LT(phone.scene().contentHeight(), phone.scene().layout().tableHeight());
  EXPECT_EQ(phone.table().scrollOffset(), 0);

  json many = json::array();
  for (int i = 0; i < 30; ++i) many.push_back(incomingText("m" + std::to_string(i), i, "text"));
  phone.notify("lucia sent you a message");
  phone.answerConversation(many, json::array());
  EXPECT_GT(phone.table().maxScrollOffset(), 0);
  EXPECT_DOUBLE_EQ(phone.table().scrollOffset(), phone.table().maxScrollOffset());
}

// A long conversation opens having measured only the rows at its end; the others are measured as
// they come near view or in idle turns, and nothing on screen moves for it.
TEST(BubbleScroll, ALongConversationOpensAtItsEndMeasuringOnlyWhatTheFrameShows) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  for (int i = 0; i < 400; ++i) {
    char createdAt[32];
    std::snprintf(createdAt, sizeof createdAt, "2023-11-14T%02d:%02d:00.000Z", i / 60, i % 60);
    std::string text = "message " + std::to_string(i);
    for (int w = 0; w < i * 7 % 40; ++w) text += " words";
    phone.backend.add(
        "Message",
        i % 2 ? outgoingText("m" + std::to_string(i), 0, text, {{"createdAt", createdAt}})
              : incomingText("m" + std::to_string(i), 0, text, {{"createdAt", createdAt}}));
  }
  phone.answerFromStore();
  // Where each drawn row stands in the view; the table is made anew by each loading.
  const auto onScreen = [&phone] {
    std::map<std::size_t, double> tops;
    const engine::TableView& table = phone.table();
    for (std::size_t i = 0; i < table.numRows(); ++i) {
      if (const auto* row = table.rowGroup(i)) tops[i] = row->y() - table.scrollOffset();
    }
    return tops;
  };
  // The texts are of one day: its separator above them.
  ASSERT_EQ(phone.table().numRows(), 401u);
  const std::size_t newest = phone.table().numRows() - 1;
  EXPECT_GT(phone.table().estimatedRows(), 300u) << "the opening measures what its frame shows";
  const auto opened = onScreen();
  EXPECT_TRUE(opened.count(newest)) << "the newest row is drawn";
  EXPECT_DOUBLE_EQ(phone.table().scrollOffset(), phone.table().maxScrollOffset());

  // Fully measured, the layout puts the same rows at the same places: each row as high as its
  // text measured alone, stacked up from the end of the view.
  phone.advance(10'000);
  EXPECT_EQ(phone.table().estimatedRows(), 0u);
  EXPECT_EQ(onScreen(), opened);
  const auto& layout = phone.scene().layout();
  auto& graphics = phone.platform->stage().graphics();
  double below = phone.table().rowHeight(newest);  // with the delivery line under the own text
  for (std::size_t i = newest; i-- > newest - 50;) {
    const scenes::ConversationRow& row = phone.scene().rows()[i];
    if (row.kind == scenes::ConversationRow::Kind::Day) {
      EXPECT_DOUBLE_EQ(phone.table().rowHeight(i), scenes::dayRowHeight(layout, graphics, "Today"))
          << i;
    } else {
      scenes::LoadedMessage alone;
      alone.record = phone.scene().messages()[row.message]->record;
      EXPECT_DOUBLE_EQ(phone.table().rowHeight(i), scenes::rowHeight(layout, graphics, alone)) << i;
    }
    below += phone.table().rowHeight(i);
    if (opened.count(i)) {
      EXPECT_NEAR(opened.at(i), layout.tableHeight() - layout.tableEndInset() - below, 1e-6) << i;
    }
  }

  // Loaded again, scrolled up part of the way: what idle turns measure moves nothing in view.
  phone.notify("lucia sent you a message");
  phone.answerFromStore();
  phone.table().scrollTo(phone.table().scrollOffset() - 2000);
  const auto before = onScreen();
  phone.advance(10'000);
  EXPECT_EQ(phone.table().estimatedRows(), 0u);
  EXPECT_EQ(onScreen(), before);

  phone.table().scrollTo(0);
  phone.advance(16);
  EXPECT_EQ(phone.table().scrollOffset(), 0);
  const auto oldest = phone.rowTexts(0);
  EXPECT_TRUE(std::any_of(oldest.begin(), oldest.end(), [](const std::string& text) {
    return text == "\r\nmessage 0";
  })) << "scrolling to the top reaches the oldest row";
}

// A record may hold a text of any length (the backend refuses long ones only from phones): the
// conversation lays out and draws a bounded part of it, so that a megabyte opens and scrolls at
// once.
TEST(BubbleScroll, AMegabyteTextIsDrawnAndMeasuredOnlyUpToItsBound) {
  std::string megabyte;
  for (std::size_t i = 0; megabyte.size() < 1'000'000; ++i) megabyte += "ñ";
  std::string shown;
  for (std::size_t i = 0; i < scenes::kMostShownCharacters; ++i) shown += "ñ";
  shown += "…";
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerConversation(
      json::array({incomingText("big", 1, megabyte), incomingText("cut", 2, shown)}),
      json::array({outgoingText("after", 3, "after")}));
  ASSERT_EQ(phone.scene().messages().size(), 3u);
  // The rows out of view are measured in the idle turns after the opening.
  phone.advance(100);
  ASSERT_EQ(phone.table().estimatedRows(), 0u);

  const auto body = [&](std::size_t row) {
    for (const auto& text : phone.rowTexts(row)) {
      if (text.find("ñ") != std::string::npos) return text;
    }
    return std::string();
  };
  const std::size_t big = *phone.scene().rowOfMessage(0);
  EXPECT_DOUBLE_EQ(phone.table().rowHeight(big), phone.table().rowHeight(big + 1))
      << "a text one character past the bound is measured as the megabyte";
  EXPECT_LT(phone.table().rowHeight(big), 40 * phone.scene().layout().tableHeight());

  phone.table().scrollTo(0);
  phone.advance(16);
  EXPECT_EQ(phone.table().scrollOffset(), 0);
  // Cut between two characters: the whole "ñ"s, then the ellipsis (compared, not printed: the
  // uncut text is a megabyte).
  EXPECT_TRUE(body(0) == "\r\n" + shown) << "the row draws " << body(0).size() << " bytes";
  phone.table().scrollTo(phone.table().maxScrollOffset());
  phone.advance(16);
  EXPECT_DOUBLE_EQ(phone.table().scrollOffset(), phone.table().maxScrollOffset());
  EXPECT_EQ(phone.rowTexts(2).empty(), false) << "the row after the long text is drawn";
}

TEST(BubbleReload, ANotificationLoadsTheShownConversationAgain) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerConversation(json::array({incomingText("a", 1, "hi")}), json::array());
  phone.notify("");
  EXPECT_FALSE(phone.hasPending(Match::query("Message"))) << "a push without text";

  phone.notify("lucia sent you a message");
  EXPECT_TRUE(phone.platform->activity().isOn());
  EXPECT_EQ(phone.table().numRows(), 0u);
  phone.answerConversation(json::array({incomingText("a", 1, "hi"), incomingText("b", 2, "new")}),
                           json::array());
  EXPECT_EQ(phone.scene().messages().size(), 2u);
  EXPECT_EQ(phone.table().numRows(), 3u) << "with their day's separator";

  phone.platform->scenes().gotoScene("Messages", {engine::SceneEffect::None, 0});
  phone.notify("lucia sent you a message");
  EXPECT_FALSE(phone.hasPending(Match::query("Message"))) << "the screen is not shown";
}

TEST(BubbleReload, LeavingWhileLoadingEndsTheBusyIndicator) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  phone.platform->scenes().gotoScene("Messages", {engine::SceneEffect::None, 0});
  // The indicator goes off on leaving, while the first query is still unanswered.
  EXPECT_FALSE(phone.platform->activity().isOn());
  phone.answerResults(Match::query("Message"), json::array({incomingText("a", 1, "late")}));
  // The late answer is not followed by a query for the other half, so the loading ends with the
  // scene.
  EXPECT_FALSE(phone.hasPending(Match::query("Message")));
}

TEST(BubbleImages, DownloadsIntoTheTemporaryFolderAndGivesTheRowItsRoom) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  const json signed_ = incomingText("sig", 1, "Visit Confirmation: signed",
                                    {{"signatureConfirmation", 1},
                                     {"imgFile", {{"__type", "File"}, {"name", "sig.png"}}},
                                     {"imgURL", "http://files.test/sig.png"}});
  phone.answerResults({"GET", "/classes/Message?"}, json::array({signed_}));
  const auto download = phone.pending({"GET", "http://files.test/sig.png"});
  const auto& request =
      std::find_if(phone.http.requests().begin(), phone.http.requests().end(), [&](const auto& s) {
        return s.id == download;
      })->request;
  const std::filesystem::path path = request.downloadPath;
  EXPECT_EQ(path.filename(), "signature1.png");
  EXPECT_EQ(path.string().rfind((phone.dir.path() / "tmp").string(), 0), 0u);
  std::filesystem::copy_file(std::string(QMV_SOURCE_DIR) + "/assets/visit_icon.png", path);
  phone.respond(download, 200, "");

  const auto& message = *phone.scene().messages().front();
  ASSERT_TRUE(message.rowHoldsImage);
  EXPECT_DOUBLE_EQ(message.imageHeight, 32);  // 96 pixels at 3 pixels a point
  const auto& layout = phone.scene().layout();
  EXPECT_DOUBLE_EQ(phone.scene().contentHeight(),
                   scenes::dayRowHeight(layout, phone.platform->stage().graphics(), "Today") +
                       2 * layout.verticalPadding() + *message.textHeight + 32);
}

TEST(BubbleImages, AFailedDownloadLeavesTheMessageWithoutImage) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerResults({"GET", "/classes/Message?"},
                      json::array({incomingText("sig", 1, "signed",
                                                {{"imgFile", {{"name", "s.png"}}},
                                                 {"imgURL", "http://files.test/s.png"}})}));
  phone.respond(phone.pending({"GET", "http://files.test/s.png"}), 404, "missing");
  EXPECT_FALSE(phone.scene().messages().front()->hasDownloadedImage());
  EXPECT_EQ(phone.scene().messages().size(), 1u);
}

}  // namespace
}  // namespace qmv::scenes
