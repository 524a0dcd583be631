#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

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
  EXPECT_EQ(conversationWindowStart(1'700'027'940'000), "2023-10-31");  // 14 Nov 23:59
}

TEST(BubbleLoading, AsksForEachHalfInTurnOnTheConversationsFieldsAndWindow) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  EXPECT_TRUE(phone.platform->activity().isOn());

  const auto incoming = phone.backend.open(Match::query("Message"));
  ASSERT_EQ(incoming.size(), 1u);
  EXPECT_EQ(incoming[0].where(), (json{{"parentReceiverID", 501},
                                       {"parentSenderID", 12},
                                       {"MDate", {{"$gte", "2023-10-31"}}}}));
  phone.answerResults(Match::query("Message"), json::array());

  const auto outgoing = phone.backend.open(Match::query("Message"));
  ASSERT_EQ(outgoing.size(), 1u);
  EXPECT_EQ(outgoing[0].where(), (json{{"parentReceiverID", 12},
                                       {"parentSenderID", 501},
                                       {"MDate", {{"$gte", "2023-10-31"}}}}));
  phone.answerResults(Match::query("Message"), json::array());
  EXPECT_FALSE(phone.platform->activity().isOn());
  EXPECT_EQ(phone.table().numRows(), 0u);
}

TEST(BubbleLoading, ConversationWithoutParentUsesThePracticeFields) {
  BubbleTestPhone phone;
  phone.signInAsTherapist();
  phone.open(156, "therapist");
  EXPECT_TRUE(phone.hasPending(Match::query("Message", {{"receiverID", 12}, {"senderID", 156}})));
}

TEST(BubbleLoading, PagesThroughAHalfThatFillsAWholePage) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  // Pages hold together only in a fixed order.
  EXPECT_TRUE(phone.hasPending(
      Match::query("Message").params({{"limit", 1000}, {"order", "createdAt,objectId"}})));
  json page = json::array();
  for (int i = 0; i < qmv::backend::message::kConversationPageSize; ++i) {
    page.push_back(incomingText("in" + std::to_string(i), i % 60, "hello"));
  }
  phone.answerResults(Match::query("Message"), page);
  EXPECT_TRUE(phone.hasPending(
      Match::query("Message", {{"parentReceiverID", 501}}).params({{"skip", 1000}})));
  phone.answerResults(Match::query("Message"),
                      json::array({incomingText("last", 59, "the 1001st")}));
  EXPECT_TRUE(phone.hasPending(Match::query("Message", {{"parentReceiverID", 12}})));
  phone.answerResults(Match::query("Message"), json::array());
  EXPECT_EQ(phone.scene().messages().size(), 1001u);
}

TEST(BubbleLoading, TakesOnlyTheTwoDirectionsOfThisConversation) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerHalves(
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

TEST(BubbleLoading, SortsBothHalvesTogetherByCreationTime) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerHalves(
      json::array({incomingText("c", 30, "third"), incomingText("a", 10, "first")}),
      json::array({outgoingText("d", 40, "fourth"), outgoingText("b", 20, "second")}));
  std::string order;
  for (const auto& message : phone.scene().messages()) {
    order += message->record.objectId;
  }
  EXPECT_EQ(order, "abcd");
  EXPECT_EQ(phone.table().numRows(), 5u) << "the four and their day's separator";
}

// A half that did not answer would leave a conversation that passes for the whole one: the load
// ends as not loaded, with nothing on the screen and the busy indicator off.
TEST(BubbleLoading, AFailedPageEndsTheLoadAsNotLoaded) {
  const char* const kUnavailable = "<html><body>503 Service Unavailable</body></html>";
  for (const bool incomingFails : {true, false}) {
    SCOPED_TRACE(incomingFails ? "the incoming half fails" : "the outgoing half fails");
    BubbleTestPhone phone;
    phone.signInAsParent();
    phone.openAsParent();
    if (!incomingFails) {
      phone.answerResults(Match::query("Message"), json::array({incomingText("a", 1, "theirs")}));
    }
    phone.respond(phone.pending(Match::query("Message")), 503, kUnavailable);
    EXPECT_FALSE(phone.hasPending(Match::query("Message"))) << "nothing more is asked";
    EXPECT_TRUE(phone.scene().messages().empty());
    EXPECT_EQ(phone.table().numRows(), 0u);
    EXPECT_FALSE(phone.platform->activity().isOn());
  }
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
  return phone.backend.batched(Match::any());
}

TEST(BubbleMarkRead, SendsReadWithTheVersionForEachMarkedMessage) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerHalves(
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
  json incoming = json::array();
  for (int i = 0; i < 120; ++i) {
    incoming.push_back(incomingText("m" + std::to_string(i), i % 60, "text"));
    phone.backend.add("Message", incoming.back());
  }
  phone.answerHalves(incoming, json::array());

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
  phone.answerHalves(json::array({incomingText("a", 1, "hi"), incomingText("b", 2, "there")}),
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
  phone.answerHalves(json::array({incomingText("a", 1, "hi")}), json::array());
  EXPECT_LT(phone.scene().contentHeight(), phone.scene().layout().tableHeight());
  EXPECT_EQ(phone.table().scrollOffset(), 0);

  json many = json::array();
  for (int i = 0; i < 30; ++i) many.push_back(incomingText("m" + std::to_string(i), i, "text"));
  phone.notify("lucia sent you a message");
  phone.answerHalves(many, json::array());
  EXPECT_GT(phone.table().maxScrollOffset(), 0);
  EXPECT_DOUBLE_EQ(phone.table().scrollOffset(), phone.table().maxScrollOffset());
}

// A long conversation opens having measured only the rows at its end; the others are measured as
// they come near view or in idle turns, and nothing on screen moves for it.
TEST(BubbleScroll, ALongConversationOpensAtItsEndMeasuringOnlyWhatTheFrameShows) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  json incoming = json::array();
  json outgoing = json::array();
  for (int i = 0; i < 400; ++i) {
    char createdAt[32];
    std::snprintf(createdAt, sizeof createdAt, "2023-11-14T%02d:%02d:00.000Z", i / 60, i % 60);
    std::string text = "message " + std::to_string(i);
    for (int w = 0; w < i * 7 % 40; ++w) text += " words";
    auto& half = i % 2 ? outgoing : incoming;
    half.push_back(
        i % 2 ? outgoingText("m" + std::to_string(i), 0, text, {{"createdAt", createdAt}})
              : incomingText("m" + std::to_string(i), 0, text, {{"createdAt", createdAt}}));
  }
  phone.answerHalves(incoming, outgoing);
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
  phone.answerHalves(incoming, outgoing);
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
  phone.answerHalves(json::array({incomingText("big", 1, megabyte), incomingText("cut", 2, shown)}),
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
  phone.answerHalves(json::array({incomingText("a", 1, "hi")}), json::array());
  phone.notify("");
  EXPECT_FALSE(phone.hasPending(Match::query("Message"))) << "a push without text";

  phone.notify("lucia sent you a message");
  EXPECT_TRUE(phone.platform->activity().isOn());
  EXPECT_EQ(phone.table().numRows(), 0u);
  phone.answerHalves(json::array({incomingText("a", 1, "hi"), incomingText("b", 2, "new")}),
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
  EXPECT_FALSE(phone.platform->activity().isOn());
  phone.answerResults(Match::query("Message"), json::array({incomingText("a", 1, "late")}));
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
  phone.answerResults({"GET", "/classes/Message?"}, json::array());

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
  phone.answerResults({"GET", "/classes/Message?"}, json::array());
  EXPECT_FALSE(phone.scene().messages().front()->hasDownloadedImage());
  EXPECT_EQ(phone.scene().messages().size(), 1u);
}

}  // namespace
}  // namespace qmv::scenes
