/*
 * Checks how a newly arrived message is announced to a parent who may be looking at any screen.
 * The first tests cover the choice of message and of its first line on plain values; the next ones
 * drive the banner alone on a simulated clock; the last ones put a signature or conversation
 * screen in front of a loaded conversation list. There a push makes the list ask again for the
 * unread messages, and the reply, set against what was already seen, decides what the banner says
 * and which conversation its tap opens.
 */
#include "scenes/messages/arrival_banner.h"

#include <gtest/gtest.h>

#include "app/banner.h"
#include "app/scene_params.h"
#include "engine/accessibility.h"
#include "engine/display_object.h"
#include "engine/shapes.h"
#include "engine/stage.h"
#include "engine/text.h"
#include "messages_test_phone.h"
#include "register_scenes.h"
#include "scenes/messages/messages_scene.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::Match;
using Message = backend::message::Message;

// The list sends this query both when it first opens and after a push, so the fixture and push()
// wait for the same request.
const Match kUnreadQuery = Match::query("Message", {{"read", false}});

// The ids 12 and 14 are the ones the fixture's patient names as ptTID1 and ptTID2; the tests find
// the two rows by them.
std::string therapists() {
  return "<therapists>"
         "<therapist><tid>12</tid><firstName>Lucía</firstName><lastName>Ramírez</lastName>"
         "<active>1</active></therapist>"
         "<therapist><tid>14</tid><firstName>Begoña</firstName><lastName>Sánchez</lastName>"
         "<active>1</active></therapist>"
         "</therapists>";
}

// One unread message as the server sends it, addressed to the parent 501 that the fixture signs
// in. The senderName "x" equals no row's name, so a banner title taken from it would fail the
// comparison with rowName().
json unread(const std::string& id, long long from, const std::string& text,
            const std::string& createdAt) {
  return {{"objectId", id},   {"read", false},          {"parentSenderID", from},
          {"text", text},     {"createdAt", createdAt}, {"parentReceiverID", 501},
          {"senderName", "x"}};
}

Message message(const std::string& id, long long parentSender, const std::string& createdAt,
                const std::string& text = "hi") {
  Message m;
  m.objectId = id;
  m.parentSenderID = parentSender;
  m.createdAt = createdAt;
  m.text = text;
  return m;
}

// The same two messages serve twice: "a" from 12 at 10:00 and "b" from 14 at 11:00 give row 14,
// and once "b" is in the seen set the older "a" gives row 12. Sender 99 has no entry in the list,
// so its message gives no arrival at all.
TEST(NewestArrivalTest, TheNewestUnseenMessageOfARowIsTold) {
  const ListEntries rows = {
      {ListEntry::Type::Divider, -1, "Therapists"},
      {ListEntry::Type::Therapist, 12, "Lucía Ramírez"},
      {ListEntry::Type::Therapist, 14, "Begoña Sánchez"},
  };
  struct Case {
    const char* what;
    std::vector<Message> unread;
    std::set<std::string> seen;
    std::optional<long long> row;
  };
  const std::vector<Case> cases = {
      {"the newest by its creation",
       {message("a", 12, "2027-01-01T10:00:00.000Z"), message("b", 14, "2027-01-01T11:00:00.000Z")},
       {},
       14},
      {"a seen one does not count",
       {message("a", 12, "2027-01-01T10:00:00.000Z"), message("b", 14, "2027-01-01T11:00:00.000Z")},
       {"b"},
       12},
      {"a sender without a row is nobody's",
       {message("a", 99, "2027-01-01T10:00:00.000Z")},
       {},
       std::nullopt},
      {"all seen", {message("a", 12, "2027-01-01T10:00:00.000Z")}, {"a"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto arrival = newestArrival(rows, c.unread, c.seen);
    // Both sides must agree on whether there is an arrival before either optional is read;
    // otherwise *c.row could be read from an empty optional.
    ASSERT_EQ(arrival.has_value(), c.row.has_value()) << c.what;
    if (arrival) {
      EXPECT_EQ(arrival->entry.id, *c.row) << c.what;
    }
  }
}

// Leading blank lines are skipped and the text stops at the next line break. The marker word that
// asks for answer buttons is cut off, but the space in front of it stays.
TEST(NewestArrivalTest, TheLineIsTheFirstTheBubbleShows) {
  EXPECT_EQ(firstShownLine(message("a", 12, "", "\n\nSee you at 3\nBring shoes")), "See you at 3");
  EXPECT_EQ(firstShownLine(message("a", 12, "", "Please confirm Monday addconfirmdeclinebuttons")),
            "Please confirm Monday ");
}

TEST(BannerTest, ShowsItsNoteGoesByItselfAndATapOpensOnce) {
  qmv::testing::MessagesTestPhone phone;
  auto& banner = phone.app->banner();
  int opened = 0;
  banner.show("Lucía Ramírez", "See you at 3", [&opened] { ++opened; });
  phone.run();
  ASSERT_NE(banner.view(), nullptr);
  const engine::AccessibleElement spoken = engine::describe(*banner.view());
  EXPECT_EQ(spoken.role, engine::AccessibleRole::Alert);
  EXPECT_EQ(spoken.name, "Lucía Ramírez: See you at 3");

  // A newer note takes the place and the time of the one shown.
  phone.advance(app::Banner::kShownMs - 1000);
  // The first note would have run out 1000 ms after this call. Still being shown at kShownMs - 1
  // therefore proves that the newer note started a full time of its own, which the last
  // millisecond then ends.
  banner.show("Begoña Sánchez", "Hola", [&opened] { opened += 10; });
  phone.advance(app::Banner::kShownMs - 1);
  EXPECT_TRUE(banner.isShown());
  EXPECT_EQ(banner.title(), "Begoña Sánchez");
  phone.advance(1);
  EXPECT_FALSE(banner.isShown());
  // Running out of time counts as no tap: the first callback would have added 1 and the second 10.
  EXPECT_EQ(opened, 0);

  // A line longer than the card is cut to one; the reader hears it whole.
  const std::string longLine(300, 'a');
  banner.show("Lucía Ramírez", longLine, [&opened] { ++opened; });
  // The banner's last child has to be the text of the line; the cast to a reference throws if it
  // is anything else.
  const auto& drawn = dynamic_cast<const engine::Text&>(*banner.view()->children().back());
  EXPECT_LT(drawn.text().size(), longLine.size());
  // The ellipsis takes three bytes in UTF-8, hence the last three chars of the string.
  EXPECT_EQ(drawn.text().substr(drawn.text().size() - 3), "…");
  EXPECT_EQ(engine::describe(*banner.view()).name, "Lucía Ramírez: " + longLine);
  phone.advance(1000);  // slid in
  ASSERT_TRUE(engine::performAccessibleAction(*banner.view(), engine::AccessibleAction::Press));
  EXPECT_FALSE(banner.isShown());
  // A second press while it slides away opens nothing more.
  engine::performAccessibleAction(*banner.view(), engine::AccessibleAction::Press);
  EXPECT_EQ(opened, 1);
}

TEST(BannerTest, WhileItSlidesAwayATapReachesTheScreenBelow) {
  qmv::testing::MessagesTestPhone phone;
  auto& stage = phone.platform->stage();
  int below = 0;
  // A rectangle over the whole stage stands in for the screen behind the banner and counts the
  // taps that get through to it.
  engine::Rect* screen = stage.root().newRect(0, 0, stage.contentWidth(), stage.contentHeight());
  screen->setAnchor(0, 0);
  screen->setTapListener([&below](const engine::TapEvent&) {
    ++below;
    return true;
  });
  auto& banner = phone.app->banner();
  banner.show("Lucía Ramírez", "Hola", [] {});
  phone.advance(app::Banner::kShownMs + 1);  // in, and just starting to slide away
  ASSERT_FALSE(banner.isShown());
  const engine::Bounds card = banner.view()->contentBounds();
  // The touch lands 2 units above the card's lower edge. That point must still be on the stage, or
  // the tap would prove nothing about the card letting it through.
  const double x = card.x + card.width / 2, y = card.y + card.height - 2;
  ASSERT_GT(y, 0);
  stage.touch(engine::TouchPhase::Began, x, y);
  stage.touch(engine::TouchPhase::Ended, x, y);
  EXPECT_EQ(below, 1);
}

// A parent's list, then another screen in front of it.
class ArrivalOnTheListTest : public ::testing::Test {
 protected:
  // Opens the list and answers its first requests by hand, so each test starts with rows for 12
  // and 14 and with the message "old" already known. The profile is set before the list opens
  // because the replies are for that parent; its Spanish preference is why the tests expect "Nuevo
  // Mensaje".
  ArrivalOnTheListTest() {
    registerScenes(*phone.app);
    auto& scenes = phone.platform->scenes();
    // Registered after the app's own scenes under the same name, so that opening a conversation
    // only notes its parameters. The notes go into the fixture's vector and can be read whatever
    // becomes of the scene.
    scenes.registerScene("BubbleMessages", [this] {
      struct Recording : engine::Scene {
        explicit Recording(std::vector<app::BubbleMessagesParams>& shown) : shown_(shown) {}
        void show(engine::ScenePhase phase, engine::Group&, const std::any& params) override {
          const auto* given = std::any_cast<app::BubbleMessagesParams>(&params);
          // Only the Did phase is noted, so one opening adds one entry. The pointer form of
          // any_cast gives null for empty or foreign parameters, and such a showing is left out.
          if (phase == engine::ScenePhase::Did && given) shown_.push_back(*given);
        }
        std::vector<app::BubbleMessagesParams>& shown_;
      };
      return std::make_unique<Recording>(conversations);
    });
    scenes.registerScene("signature", [] { return std::make_unique<engine::Scene>(); });
    phone.setProfile({{"parentID", 501},
                      {"pids", {1001}},
                      {"langPreference", "spanish"},
                      {"username", "ana.pena"},
                      {"firstOpen", true}});
    go("Messages");
    phone.answerResults(Match::query("TherapistFile", {{"office", 1}}), json::array());
    phone.answerResults(
        Match::query("PatientFile", {{"ID", 1001}}),
        json::array({{{"objectId", "p1"}, {"ID", 1001}, {"ptTID1", 12}, {"ptTID2", 14}}}));
    phone.answerTherapistList(therapists());
    // "old" is part of the first reply, so later pushes that bring it again must not announce it.
    phone.answerResults(kUnreadQuery,
                        json::array({unread("old", 14, "Antes", "2027-01-01T08:00:00.000Z")}));
    phone.acceptWrites();
  }

  void go(const std::string& scene) {
    phone.platform->scenes().gotoScene(scene, {engine::SceneEffect::None, 0});
    phone.run();
  }
  // Needs the Messages scene to be loaded, which the constructor sees to; it stays loaded while
  // another scene is in front.
  MessagesScene& list() {
    return *dynamic_cast<MessagesScene*>(phone.platform->scenes().loadedScene("Messages"));
  }
  // The fallback text equals no real name, so a missing row fails a title comparison with a
  // readable message.
  std::string rowName(long long id) {
    for (const auto& entry : list().allObjects()) {
      if (entry.isConversation() && entry.id == id) return entry.name;
    }
    return "no row";
  }
  // A remote notification carries only a text; the messages themselves come from the query that
  // follows it. That query is answered if it was sent, and a push that causes none passes through
  // as well.
  void push(const json& unreadNow) {
    phone.platform->events().emitNotification(
        {engine::Notification::Kind::Remote, "", "ana sent you a message"});
    phone.run();
    if (phone.hasPending(kUnreadQuery)) phone.answerResults(kUnreadQuery, unreadNow);
  }
  const json kNew =
      json::array({unread("old", 14, "Antes", "2027-01-01T08:00:00.000Z"),
                   unread("new", 12, "Nos vemos\nmañana", "2027-01-01T09:00:00.000Z")});

  qmv::testing::MessagesTestPhone phone;
  std::vector<app::BubbleMessagesParams> conversations;
};

// The title must be the list's name for row 12 and not "ana", the name in the push's own text. The
// line stops at the break in "Nos vemos\nmañana", and the tap hands over just "new", since "old"
// belongs to 14.
TEST_F(ArrivalOnTheListTest, OnTheSignatureScreenTheBannerNamesTheRowAndOpensIt) {
  go("signature");
  push(kNew);
  auto& banner = phone.app->banner();
  ASSERT_TRUE(banner.isShown());
  EXPECT_EQ(banner.title(), rowName(12));
  EXPECT_NE(banner.title(), "ana");
  EXPECT_EQ(banner.line(), "Nos vemos");
  EXPECT_TRUE(phone.alerts().empty());

  phone.advance(500);
  ASSERT_TRUE(engine::performAccessibleAction(*banner.view(), engine::AccessibleAction::Press));
  phone.run();
  ASSERT_EQ(conversations.size(), 1u);
  EXPECT_EQ(conversations[0].viewID, 12);
  ASSERT_EQ(conversations[0].unreadMsgsToPass.size(), 1u);
  EXPECT_EQ(conversations[0].unreadMsgsToPass[0].objectId, "new");
}

// The first tap makes 12 the open conversation. "new2" from 12 then brings no banner, while
// "other" from 14 does, and tapping that one records a second opening, with viewID 14.
TEST_F(ArrivalOnTheListTest, InAConversationOnlyAnotherSendersMessageIsTold) {
  go("signature");
  push(kNew);
  phone.advance(500);
  engine::performAccessibleAction(*phone.app->banner().view(), engine::AccessibleAction::Press);
  phone.run();
  ASSERT_EQ(phone.platform->scenes().currentScene(), "BubbleMessages");

  // The open conversation's partner writes again: the bubble tells it.
  auto again = kNew;
  again.push_back(unread("new2", 12, "Otra", "2027-01-01T10:00:00.000Z"));
  push(again);
  EXPECT_FALSE(phone.app->banner().isShown());

  // Another partner writes: told, and its tap leaves this conversation for that one.
  again.push_back(unread("other", 14, "Hola", "2027-01-01T11:00:00.000Z"));
  push(again);
  ASSERT_TRUE(phone.app->banner().isShown());
  EXPECT_EQ(phone.app->banner().title(), rowName(14));
  phone.advance(500);
  engine::performAccessibleAction(*phone.app->banner().view(), engine::AccessibleAction::Press);
  phone.run();
  ASSERT_EQ(conversations.size(), 2u);
  EXPECT_EQ(conversations[1].viewID, 14);
}

// The same push as in the signature test, but with the list itself in front.
TEST_F(ArrivalOnTheListTest, OnTheListItsOwnAlertTellsAndNoBannerComes) {
  push(kNew);
  EXPECT_FALSE(phone.app->banner().isShown());
  EXPECT_NE(phone.alertTitled("Nuevo Mensaje"), nullptr);
}

// The reply holds just "old", which is already seen, so there is no arrival to name. The banner
// falls back to a general title in the parent's language and to the push's text as it came.
TEST_F(ArrivalOnTheListTest, APushWithoutANewMessageIsToldByItsTextInThePreferencesForm) {
  go("signature");
  push(json::array({unread("old", 14, "Antes", "2027-01-01T08:00:00.000Z")}));
  ASSERT_TRUE(phone.app->banner().isShown());
  EXPECT_EQ(phone.app->banner().title(), "Nuevo Mensaje");
  EXPECT_EQ(phone.app->banner().line(), "ana sent you a message");
}

}  // namespace
}  // namespace qmv::scenes
