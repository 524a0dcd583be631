/*
 * Drives the conversation screen by touch and typed text, and checks what it then shows and which
 * requests leave. The tests load a conversation, send a text and answer the open requests by hand,
 * because one answer releases the next step: the stored `Message` lets out the push, the
 * `Message1` copy and, for a parent, the `QVStatusUpdate` lookup, whose result decides between
 * updating a record and creating one. The order of the answers is therefore part of what is
 * tested. The last test checks a date formatter without a phone.
 */
#include <gtest/gtest.h>

#include "app/transcript_record.h"
#include "bubble_test_phone.h"
#include "engine/image.h"
#include "engine/text_input.h"
#include "scenes/conversation_view/input_panel.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::BubbleTestPhone;
using testing::incomingText;
using testing::Match;
using testing::outgoingText;

// GoogleTest builds a new fixture for each test, so `phone` starts without a session every time.
// Tests that loop over cases make their own phone in the loop instead, because the cases would
// otherwise share one conversation.
class BubbleSending : public ::testing::Test {
 protected:
  InputPanel& input() { return phone.scene().inputPanel(); }

  // Taps the middle of the object's box as it lies at this moment. The box is read anew for each
  // tap, since the panel moves while a text is edited.
  void tapAt(const engine::DisplayObject& object) {
    const auto box = object.contentBounds();
    auto& stage = phone.platform->stage();
    stage.touch(engine::TouchPhase::Began, box.x + box.width / 2, box.y + box.height / 2);
    stage.touch(engine::TouchPhase::Ended, box.x + box.width / 2, box.y + box.height / 2);
    phone.run();
  }
  // Goes through the field as a user does: the tap on it starts the editing, and the box is typed
  // into only after time has passed. The second wait lets the panel settle, so that a following
  // tap meets the send button where it then is.
  void type(const std::string& text) {
    tapAt(input().inputTextField());
    phone.advance(500);
    input().inputTextBox().typeText(text);
    phone.advance(250);
  }
  void send(const std::string& text) {
    type(text);
    tapAt(input().sendButton());
  }
  json bodyOf(const Match& match) { return bodyOf(phone, match); }
  // Gives the body of the first open request that matches. Without one the test is marked as
  // failed but runs on with a null value. The phone is a parameter so that tests with a phone of
  // their own can use it too.
  static json bodyOf(BubbleTestPhone& on, const Match& match) {
    const auto open = on.backend.open(match);
    EXPECT_FALSE(open.empty()) << "no open request " << match.describe();
    return open.empty() ? json() : open.front().body;
  }
  // Loads one incoming text of the current day, which carries the `aid` 77, and one outgoing text
  // dated the day before. The second is there to be left out: a transcript covers one day, so
  // "Yesterday's" must not turn up in it.
  void openAsParentOf(const json& pids) {
    phone.signInAsParent(pids);
    phone.openAsParent();
    phone.answerConversation(
        json::array({incomingText("in", 1, "Hi Ana", {{"aid", 77}})}),
        json::array({outgoingText("old", 2, "Yesterday's", {{"MDate", "2023-11-13"}})}));
  }

  BubbleTestPhone phone;
};

// A short reply is a reply: every text that is not blank goes, and one that is blank stays in the
// box as it was, so that nothing typed vanishes unsent.
TEST_F(BubbleSending, EveryTextThatIsNotBlankIsSentAndABlankOneStays) {
  // Blank means whitespace only, tabs and line breaks included. The check does not trim what is
  // sent: " k " goes out with both spaces, as the comparison of the body with `c.text` shows.
  const struct {
    const char* text;
    bool sent;
  } cases[] = {{"k", true},  {"?", true},   {"1", true},  {"é", true},
               {"ok", true}, {" k ", true}, {" ", false}, {"  \n\t ", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    BubbleTestPhone fresh;
    fresh.signInAsParent();
    fresh.openAsParent();
    fresh.answerEmpty();
    auto& panel = fresh.scene().inputPanel();
    fresh.platform->stage().setKeyboardFocus(&panel.inputTextBox());
    panel.inputTextBox().typeText(c.text);
    const auto button = panel.sendButton().contentBounds();
    fresh.platform->stage().touch(engine::TouchPhase::Began, button.x + 2, button.y + 2);
    fresh.platform->stage().touch(engine::TouchPhase::Ended, button.x + 2, button.y + 2);
    fresh.run();
    // The conversation was answered empty, so the one message counted is the new bubble, shown
    // before the backend has answered.
    EXPECT_EQ(fresh.countSent(Match::create("Message")), c.sent ? 1u : 0u);
    EXPECT_EQ(fresh.scene().messages().size(), c.sent ? 1u : 0u);
    if (c.sent) {
      EXPECT_EQ(bodyOf(fresh, Match::create("Message"))["text"], c.text);
    }
    EXPECT_EQ(panel.inputTextBox().text(), c.sent ? "" : c.text);
  }
}

// Follows one text from the tap to the last write. Three patients are signed in so that the three
// outcomes of a transcript lookup, a record found, none found and a failed request, can be seen
// side by side.
TEST_F(BubbleSending, AParentsTextShowsAtOnceThenGoesOutWithPushCopyAndTranscripts) {
  openAsParentOf({1001, 1002, 1003});
  send("See you at 4");
  // The two loaded messages and the new one, while its creation is still unanswered.
  EXPECT_EQ(phone.scene().messages().size(), 3u);
  EXPECT_EQ(input().textToSend(), "");
  EXPECT_TRUE(input().inputTextField().isVisible());
  EXPECT_FALSE(input().isEditing());

  const json fields = bodyOf(Match::create("Message"));
  // Compared as a whole object, so an added field fails as much as a missing one. The `pid` is the
  // first of the three patients.
  EXPECT_EQ(fields, (json{{"parentSenderID", 501},
                          {"parentReceiverID", 12},
                          {"pid", 1001},
                          {"text", "See you at 4"},
                          {"senderName", "ana.pena"},
                          {"dateTime", "11/14/23, 4:13 PM"},
                          {"MDate", "2023-11-14"},
                          {"read", false},
                          {"onUpdate", 1.56}}));
  EXPECT_EQ(phone.countSent(Match::push()), 0u) << "the push waits for the stored message";

  // The stored message opens the gate: the push and the `Message1` copy, which has the very same
  // fields, are checked right after this answer.
  phone.respond(phone.pending(Match::create("Message")), 201, R"({"objectId":"m1"})");
  const json push = bodyOf(Match::push());
  EXPECT_EQ(push["where"], (json{{"channels", "therapist12"}}));
  EXPECT_EQ(push["data"]["alert"], "ana.pena sent you a message");
  EXPECT_EQ(bodyOf(Match::create("Message1")), fields);

  // One transcript per patient, tied by the day's `aid`.
  EXPECT_EQ(phone.pendingWith(Match::query("QVStatusUpdate", {{"aid", 77}})).size(), 3u);
  // 1001 has a record, so it is updated; 1002 has none, so one is created; 1003 fails, and nothing
  // is written for it, since it is unknown whether a record exists.
  phone.answerResults(Match::query("QVStatusUpdate", {{"pid", 1001}}),
                      json::array({{{"objectId", "qv1"}}}));
  phone.answerResults(Match::query("QVStatusUpdate", {{"pid", 1002}}), json::array());
  phone.fail(Match::query("QVStatusUpdate", {{"pid", 1003}}));
  const json update = bodyOf(Match::update("QVStatusUpdate", "qv1"));
  // The day's loaded text comes first, then the new one, joined by " - ". The text dated
  // 2023-11-13 is absent.
  EXPECT_EQ(update["statusUpdate"],
            "lucia (11/14/23, 9:11 AM): Hi Ana - ana.pena (11/14/23, 4:13 PM): See you at 4");
  // The same minute twice: 22:13 in UTC here, 16:13 in the phone's local time in the fields below,
  // six hours apart.
  EXPECT_EQ(update["UTCDatePosted"], "2023-11-14 22:13");
  EXPECT_EQ(update["endTime"], "16:13");
  EXPECT_EQ(update["DatePosted"], "2023-11-14 16:13");
  const json created = bodyOf(Match::create("QVStatusUpdate"));
  EXPECT_EQ(created["pid"], 1002);
  EXPECT_EQ(created["aid"], 77);
  EXPECT_FALSE(created.contains("tid"));
  EXPECT_EQ(created["parentID"], 501);
  EXPECT_EQ(created["VDate"], "2023-11-14");
  EXPECT_EQ(created["textConvo"], 1);
  EXPECT_EQ(created["startTime"], "16:13");
  EXPECT_EQ(created["totalTime"], "00m, 01s");
  // The one second of `totalTime` in minutes: 1 / 60, rounded to 0.0167.
  EXPECT_EQ(created["visitTime"], 0.0167);
  // Three lookups, one update for 1001 and one creation for 1002 make five.
  EXPECT_EQ(phone.countSent(Match::on("QVStatusUpdate")), 5u) << "nothing for the failed query";
}

// A transcript is built from the messages loaded with the conversation plus the text being sent. A
// text sent earlier in the same session is not added, so "first" is missing from the second
// update.
TEST_F(BubbleSending, SecondTextsTranscriptHoldsTheLoadedDayAndItselfOnly) {
  openAsParentOf({1001});
  send("first");
  phone.respond(phone.pending(Match::create("Message")), 201, R"({"objectId":"m1"})");
  phone.answerResults(Match::query("QVStatusUpdate"), json::array({{{"objectId", "qv"}}}));
  // The first update has to be answered before the second text, so that the later `bodyOf` finds
  // only the second one open.
  phone.respond(phone.pending(Match::update("QVStatusUpdate", "qv")), 200,
                R"({"updatedAt":"2023-11-14T22:13:00.000Z"})");
  phone.acceptWrites();
  send("second");
  phone.respond(phone.pending(Match::create("Message")), 201, R"({"objectId":"m2"})");
  EXPECT_EQ(phone.countSent(Match::query("QVStatusUpdate")), 1u) << "the day's record is known";
  EXPECT_EQ(bodyOf(Match::update("QVStatusUpdate", "qv"))["statusUpdate"],
            "lucia (11/14/23, 9:11 AM): Hi Ana - ana.pena (11/14/23, 4:13 PM): second");
}

// Two texts sent close together must not create two records for one day. The second therefore
// waits for the first one's lookup and, when that finds nothing, for the creation, whose
// `objectId` it then updates.
TEST_F(BubbleSending, ADaysRecordIsLookedUpOnceAndAgainOnlyWhenTheBackendNoLongerHasIt) {
  openAsParentOf({1001});
  const auto lastTranscript = [this](const Match& match) {
    return bodyOf(match)["statusUpdate"].get<std::string>();
  };
  send("first");
  phone.respond(phone.pending(Match::create("Message")), 201, R"({"objectId":"m1"})");
  send("second");
  phone.respond(phone.pending(Match::create("Message")), 201, R"({"objectId":"m2"})");
  EXPECT_EQ(phone.countSent(Match::query("QVStatusUpdate")), 1u)
      << "the second text waits for the day's lookup";

  phone.answerResults(Match::query("QVStatusUpdate"), json::array());
  EXPECT_TRUE(lastTranscript(Match::create("QVStatusUpdate")).ends_with("first"));
  phone.respond(phone.pending(Match::create("QVStatusUpdate")), 201, R"({"objectId":"qv9"})");
  EXPECT_TRUE(lastTranscript(Match::update("QVStatusUpdate", "qv9")).ends_with("second"))
      << "the waiting text updates the record just made";
  EXPECT_EQ(phone.countSent(Match::create("QVStatusUpdate")), 1u) << "no second record";

  // A 404 with code 101 makes the known id worthless. The text is not lost: a new lookup runs, and
  // as it finds nothing, "second" goes into a new record.
  phone.respond(phone.pending(Match::update("QVStatusUpdate", "qv9")), 404,
                R"({"code":101,"error":"Object not found."})");
  EXPECT_EQ(phone.countSent(Match::query("QVStatusUpdate")), 2u) << "gone: looked up again";
  phone.answerResults(Match::query("QVStatusUpdate"), json::array());
  EXPECT_TRUE(lastTranscript(Match::create("QVStatusUpdate")).ends_with("second"));
}

// An empty conversation offers no `aid`, so the lookup uses the partner's id, 12, as `tid`. In the
// test with an `aid`, the created record has no `tid`.
TEST_F(BubbleSending, TranscriptWithoutAidIsTiedToThePartner) {
  phone.signInAsParent({1001});
  phone.openAsParent();
  phone.answerEmpty();
  send("hello");
  phone.respond(phone.pending(Match::create("Message")), 201, R"({"objectId":"m1"})");
  EXPECT_TRUE(phone.hasPending(Match::query("QVStatusUpdate", {{"tid", 12}})));
}

// The roles are swapped here: 12 sends and 501 receives, and the push goes to the channel
// `parent501`. Transcripts are written from the parent's side only.
TEST_F(BubbleSending, ATherapistsTextCarriesNoPidAndWritesNoTranscript) {
  phone.signInAsTherapist();
  phone.open(501, "parent");
  phone.answerEmpty();
  send("Bring the shoes");
  const json fields = bodyOf(Match::create("Message"));
  EXPECT_FALSE(fields.contains("pid"));
  EXPECT_EQ(fields["parentSenderID"], 12);
  EXPECT_EQ(fields["parentReceiverID"], 501);
  phone.respond(phone.pending(Match::create("Message")), 201, R"({"objectId":"m1"})");
  EXPECT_EQ(bodyOf(Match::push())["where"], (json{{"channels", "parent501"}}));
  EXPECT_EQ(phone.countSent(Match::on("QVStatusUpdate")), 0u);
}

// The bubble is already on screen when the backend refuses, so it stays and is marked. The push,
// the copy and the transcript depend on a stored message, and none of them may leave. With no
// language set, the label holds both forms on two lines.
TEST_F(BubbleSending, ARefusedCreationMarksTheBubbleAndSendsNothingMore) {
  const struct {
    const char* lang;
    const char* label;
  } cases[] = {{"english", "Not delivered"},
               {"spanish", "No entregado"},
               {"", "Not delivered\nNo entregado"}};
  for (const auto& c : cases) {
    BubbleTestPhone fresh;
    fresh.signInAsParent({1001}, c.lang);
    fresh.openAsParent();
    fresh.answerEmpty();
    auto& panel = fresh.scene().inputPanel();
    fresh.platform->stage().setKeyboardFocus(&panel.inputTextBox());
    panel.inputTextBox().typeText("hello");
    const auto button = panel.sendButton().contentBounds();
    fresh.platform->stage().touch(engine::TouchPhase::Began, button.x + 2, button.y + 2);
    fresh.platform->stage().touch(engine::TouchPhase::Ended, button.x + 2, button.y + 2);
    fresh.run();
    fresh.respond(fresh.pending(Match::create("Message")), 400,
                  R"({"code":119,"error":"not a partner of this session"})");
    EXPECT_EQ(fresh.countSent(Match::push()), 0u);
    EXPECT_EQ(fresh.countSent(Match::on("Message1")), 0u);
    EXPECT_EQ(fresh.countSent(Match::on("QVStatusUpdate")), 0u);
    ASSERT_TRUE(fresh.scene().messages().back()->notDelivered());
    const auto texts = fresh.rowTexts(0);
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.label), texts.end()) << c.lang;
  }
}

// While editing, the box takes the field's place and the panel is raised; releasing swaps them
// back, keeps the draft in the field and returns the panel to the very height it rested at.
TEST_F(BubbleSending, EditingShowsTheBoxAndADownwardDragReleasesIt) {
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerEmpty();
  const double rest = input().group().y();
  EXPECT_DOUBLE_EQ(rest, phone.scene().layout().restingPanelTop());
  type("draft");
  EXPECT_TRUE(input().isEditing());
  EXPECT_FALSE(input().inputTextField().isVisible());
  EXPECT_TRUE(input().inputTextBox().isVisible());
  EXPECT_TRUE(input().inputTextBox().hasFocus());
  // Raised by 5, and by what the box needs above the field's height for its one line.
  const double growth = input().inputTextBox().height() - input().inputTextField().height();
  EXPECT_GE(growth, 0);
  EXPECT_DOUBLE_EQ(input().group().y(), rest - 5 - growth);
  EXPECT_EQ(input().textToSend(), "draft");

  auto& stage = phone.platform->stage();
  const auto table = phone.table().view().contentBounds();
  const double h = phone.scene().layout().height;
  stage.touch(engine::TouchPhase::Began, table.x + 50, table.y + 10);
  // The finger began at 10 below the table's top, so this is a drag of h / 8. The next move brings
  // it to h / 4 + 10, which releases the input.
  stage.touch(engine::TouchPhase::Moved, table.x + 50, table.y + 10 + h / 8);
  EXPECT_TRUE(input().isEditing()) << "a short drag keeps the input";
  stage.touch(engine::TouchPhase::Moved, table.x + 50, table.y + 20 + h / 4);
  stage.touch(engine::TouchPhase::Ended, table.x + 50, table.y + 20 + h / 4);
  phone.advance(250);
  EXPECT_FALSE(input().isEditing());
  EXPECT_TRUE(input().inputTextField().isVisible());
  EXPECT_EQ(input().inputTextField().text(), "draft");
  EXPECT_EQ(stage.keyboardFocus(), nullptr);
  EXPECT_DOUBLE_EQ(input().group().y(), rest);
}

// Month and day get a leading zero, hour and minute do not: 5 March at 09:05 becomes "2024-03-05
// 9:5". Padding the time as well would change the stored format. The third case falls on 22:13:20,
// and its seconds are dropped.
TEST(BubbleTranscript, UtcDatePostedPadsOnlyMonthAndDay) {
  const struct {
    std::int64_t ms;
    const char* text;
  } cases[] = {
      {1'709'629'500'000, "2024-03-05 9:5"},  // 5 March 2024, 09:05 UTC
      {1'733'875'200'000, "2024-12-11 0:0"},  // 11 December 2024, midnight
      {1'700'000'000'000, "2023-11-14 22:13"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::utcDatePosted(c.ms), c.text);
}

}  // namespace
}  // namespace qmv::scenes
