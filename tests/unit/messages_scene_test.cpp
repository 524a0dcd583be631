/*
 * Drives the Messages list on a simulated phone: a test sets a profile for a parent, a therapist
 * or a visitor, opens the list and answers its backend queries by hand. The checks then read the
 * drawn rows, the icon's badge, the open alerts, the requests sent and the parameters handed to
 * the next screen. The shared fixture owns the phone and puts recording scenes in place of the
 * conversation and signature screens. Order matters throughout: the profile comes before the list,
 * the rows' data before the unread messages, and the loop has to run before a result is checked.
 */
#include "scenes/messages/messages_scene.h"

#include <gtest/gtest.h>

#include "app/profile_save_alert.h"
#include "app/scene_params.h"
#include "core/local_date.h"
#include "engine/image.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "messages_test_phone.h"
#include "register_scenes.h"
#include "scenes/messages/former_partners.h"
#include "scenes/messages/list_rows.h"
#include "scenes/messages/signed_today.h"
#include "support/full_disk.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::Match;

// Stands for a screen the list opens: keeps what it was given and ends the busy indicator.
template <typename Params>
class RecordingScene : public engine::Scene {
 public:
  // Both are kept as references, so what is shown lands in the fixture's vector and outlives the
  // scene that recorded it.
  RecordingScene(engine::ActivityIndicator& activity, std::vector<Params>& shown)
      : activity_(activity), shown_(shown) {}
  void show(engine::ScenePhase phase, engine::Group&, const std::any& params) override {
    // Recording in the Did phase alone gives one entry for one opening, whatever other phases show
    // is called for.
    if (phase == engine::ScenePhase::Did) {
      // The pointer form of any_cast gives null for another type instead of throwing. The mismatch
      // is then reported and a default entry is stored, so a test that indexes the vector
      // afterwards stays in range.
      const auto* given = std::any_cast<Params>(&params);
      EXPECT_NE(given, nullptr) << "opened with its parameters";
      shown_.push_back(given ? *given : Params{});
      activity_.setOn(false);
    }
  }

 private:
  engine::ActivityIndicator& activity_;
  std::vector<Params>& shown_;
};

std::string directoryList() {
  // Therapist 14 has active 2 where the others have 1, and the tests still expect a row for her.
  // The names matter as well: the developer's and the office's rows are expected in bold.
  return "<therapists>"
         "<therapist><tid>5</tid><firstName>QMV</firstName><lastName>Developer</lastName>"
         "<active>1</active></therapist>"
         "<therapist><tid>12</tid><firstName>Lucía</firstName><lastName>Ramírez</lastName>"
         "<active>1</active></therapist>"
         "<therapist><tid>14</tid><firstName>Begoña</firstName><lastName>Sánchez</lastName>"
         "<active>2</active></therapist>"
         "<therapist><tid>157</tid><firstName>Front Office</firstName><lastName>Desk</lastName>"
         "<active>1</active></therapist>"
         "</therapists>";
}

json message(const std::string& id, const json& fields) {
  // The defaults go in first and update overwrites them, so a field given by the test wins over
  // the unread flag and the text made from the id.
  json m = {{"objectId", id}, {"read", false}, {"text", "Hola " + id}};
  m.update(fields);
  return m;
}

// Only the unread query asks for unread messages: the conversation's query asks for all.
const Match kUnreadQuery = Match::query("Message", {{"read", false}});
// The phone's own channel and its own installation, which the backend's refresh leaves out.
const Match kOtherDevicesRefresh = Match::function(
    "refreshOtherDevices", {{"channel", "parent501"}, {"installationId", "device-1"}});

class MessagesSceneTest : public ::testing::Test {
 protected:
  explicit MessagesSceneTest(const std::string& device = "iphone") : phone(device) {
    registerScenes(*phone.app);
    auto& scenes = phone.platform->scenes();
    auto& activity = phone.platform->activity();
    // Registered after the app's own scenes, so that opening these names from the list ends in a
    // RecordingScene. The captured reference stands for the platform's indicator itself and stays
    // usable after the constructor returns. "elsewhere" is an empty scene for leaving the list.
    scenes.registerScene("BubbleMessages", [this, &activity] {
      return std::make_unique<RecordingScene<app::BubbleMessagesParams>>(activity, conversations);
    });
    scenes.registerScene("signature", [this, &activity] {
      return std::make_unique<RecordingScene<app::SignatureParams>>(activity, signatures);
    });
    scenes.registerScene("elsewhere", [] { return std::make_unique<engine::Scene>(); });
  }

  // Needs the Messages scene to be loaded, as the result of the cast is used without a check. The
  // reference is fetched anew on each call.
  MessagesScene& screen() {
    return *dynamic_cast<MessagesScene*>(phone.platform->scenes().loadedScene("Messages"));
  }
  // Changes the scene with no effect and no duration, so one run of the phone is enough. The
  // queries this sends stay open until the test answers or fails them.
  void openMessages() {
    phone.platform->scenes().gotoScene("Messages", {engine::SceneEffect::None, 0});
    phone.run();
  }
  // Parent 501 with one child, whose therapists are 12 and 14; the office 157 is offered too.
  void showParentList(const json& unread, const std::string& lang = "english",
                      bool welcomed = true) {
    // The profile has to be there before the list opens, because the list's queries are built from
    // its parentID and pids.
    signInParent(lang, welcomed);
    buildParentList(unread, lang);
  }
  // firstOpen is true once the welcome has been shown, so passing false for welcomed leaves the
  // welcome alert still to come.
  void signInParent(const std::string& lang = "english", bool welcomed = true) {
    phone.setProfile({{"parentID", 501},
                      {"pids", {1001}},
                      {"langPreference", lang},
                      {"username", "ana.pena"},
                      {"name", "Ana Peña"},
                      {"firstOpen", welcomed}});
  }
  // `pids`: 1001 is Sofía's, treated by 12 and 14; 1002 is Mateo's, treated by 14 alone.
  void buildParentList(const json& unread, const std::string& lang = "english",
                       const std::vector<long long>& pids = {1001}) {
    // Answers come in a fixed order: the office files, one patient file for each child, the
    // directory and last the unread messages. By then the rows are known, so the badges can be
    // counted against them.
    openMessages();
    phone.answerResults(Match::query("TherapistFile", {{"office", 1}}),
                        json::array({{{"ID", 157}}}));
    for (const long long pid : pids) {
      phone.answerResults(Match::query("PatientFile", {{"ID", pid}}),
                          json::array({{{"objectId", "p" + std::to_string(pid)},
                                        {"ID", pid},
                                        {"name", pid == 1001 ? "Sofía Peña" : "Mateo Peña"},
                                        {"ptTID1", pid == 1001 ? 12 : 14},
                                        {"ptTID2", pid == 1001 ? 14 : 0},
                                        {"langPreference", lang}}}));
    }
    phone.answerTherapistList(directoryList());
    phone.answerResults(kUnreadQuery, unread);
  }
  void showTherapistList(const json& unread) {
    phone.setProfile({{"therapistID", 12}, {"langPreference", "english"}, {"name", "Lucía"}});
    openMessages();
    // parentIDs is one flat list in which a name and its id take turns: 501, 502 and an entry with
    // id 0. With the heading at index 0, these parents become rows 1 to 3.
    phone.answerResults(
        Match::query("TherapistFile", {{"ID", 12}}),
        json::array(
            {{{"ID", 12},
              {"parentIDs", {"Ana Peña", 501, "Begoña Ramírez", 502, "Maria Quintero", 0}}}}));
    phone.answerResults(kUnreadQuery, unread);
  }
  void goAwayAndBack() {
    // Leaving hides the list, so opening it afterwards counts as a new showing with its own
    // decisions about what to ask again.
    phone.platform->scenes().gotoScene("elsewhere", {engine::SceneEffect::None, 0});
    openMessages();
  }

  // Looks at conversation rows alone, so a heading or the signature button cannot match by its id.
  // A miss is recorded as a failure that does not stop the test, and row 0 is returned to keep the
  // index usable.
  std::size_t rowOf(long long id) {
    const auto& entries = screen().allObjects();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].isConversation() && entries[i].id == id) return i;
    }
    ADD_FAILURE() << "no row " << id;
    return 0;
  }
  // Rows differ in height, so the point is found by adding up the heights above it. For index 2
  // that is the view's top plus rows 0 and 1 plus half of row 2. Began and Ended at the same point
  // make a tap and not a drag.
  void tapRow(std::size_t index) {
    auto& view = screen().table()->view();
    double y = view.contentBounds().y;
    for (std::size_t i = 0; i < index; ++i) y += screen().table()->rowHeight(i);
    y += screen().table()->rowHeight(index) / 2;
    phone.platform->stage().touch(engine::TouchPhase::Began, 100, y);
    phone.platform->stage().touch(engine::TouchPhase::Ended, 100, y);
    phone.run();
  }
  // The number on a row's badge, "" without one.
  std::string badgeOf(std::size_t index) {
    // The number is the first text drawn after badge.png. Each image sets afterBadge again, so
    // another image between the two would hide the number from this helper. "not drawn" keeps a
    // row without a group from passing as a row without a badge.
    auto* row = screen().table()->rowGroup(index);
    if (!row) return "not drawn";
    bool afterBadge = false;
    for (const auto& child : row->children()) {
      if (auto* image = dynamic_cast<engine::Image*>(child.get())) {
        afterBadge = image->file() == "badge.png";
      } else if (auto* text = dynamic_cast<engine::Text*>(child.get()); text && afterBadge) {
        return text->text();
      }
    }
    return "";
  }
  // The mark of the answers a row waits for, "" without one.
  std::string markOf(std::size_t index) {
    // The mark is found by its wording, English or Spanish, not by its position. A title
    // containing "answer" or "responder" would be mistaken for it, so test names should avoid
    // both.
    auto* row = screen().table()->rowGroup(index);
    if (!row) return "not drawn";
    for (const auto& child : row->children()) {
      auto* text = dynamic_cast<engine::Text*>(child.get());
      if (text && (text->text().find("answer") != std::string::npos ||
                   text->text().find("responder") != std::string::npos)) {
        return text->text();
      }
    }
    return "";
  }
  // The first text of a drawn row that holds `part`.
  const engine::Text* textOn(std::size_t index, const std::string& part) {
    // The row must be drawn, as its group is used unchecked. A null result means that the row is
    // there but holds no such text, which several tests expect.
    for (const auto& child : screen().table()->rowGroup(index)->children()) {
      const auto* text = dynamic_cast<const engine::Text*>(child.get());
      if (text && text->text().find(part) != std::string::npos) return text;
    }
    return nullptr;
  }
  // Takes the first text in drawing order for the title. A row that drew another text before its
  // name would upset the checks on bold, alpha and wording.
  engine::Text* titleOf(std::size_t index) {
    auto* row = screen().table()->rowGroup(index);
    for (const auto& child : row->children()) {
      if (auto* text = dynamic_cast<engine::Text*>(child.get())) return text;
    }
    return nullptr;
  }

  qmv::testing::MessagesTestPhone phone;
  // One entry for each screen opened, in order of opening; the tests assert the size before they
  // index.
  std::vector<app::BubbleMessagesParams> conversations;
  std::vector<app::SignatureParams> signatures;
};

TEST_F(MessagesSceneTest, BadgesCountBySenderIdOrElseParentSenderId) {
  // Row 12 counts a by parentSenderID and b by senderID. Message c has both fields and goes to its
  // senderID, 157. With d for row 14 the icon shows 2 + 1 + 1 = 4.
  showParentList(
      json::array({message("a", {{"parentSenderID", 12}}), message("b", {{"senderID", 12}}),
                   message("c", {{"senderID", 157}, {"parentSenderID", 12}}),
                   message("d", {{"parentSenderID", 14}})}));
  EXPECT_EQ(badgeOf(rowOf(12)), "2");
  EXPECT_EQ(badgeOf(rowOf(157)), "1");
  EXPECT_EQ(badgeOf(rowOf(14)), "1");
  EXPECT_EQ(badgeOf(rowOf(5)), "");
  EXPECT_EQ(phone.platform->system().badge(), 4);
  EXPECT_FALSE(phone.platform->activity().isOn());
  EXPECT_TRUE(titleOf(rowOf(157))->style().bold);
  EXPECT_TRUE(titleOf(rowOf(5))->style().bold);  // the developer
  EXPECT_FALSE(titleOf(rowOf(12))->style().bold);
}

// Reminders, visit confirmations without their image and surveys stay unread until answered: the
// badge counts the new messages, a mark of its own the answers waiting; the icon both.
TEST_F(MessagesSceneTest, BadgesCountNewMessagesAndAMarkCountsTheAnswersWaiting) {
  // For therapist 12 the reminder, the survey and the visit wait for an answer. The text, the
  // signed visit, which has its image, and the answered reminder count as new messages. Together
  // with the single survey of 14 the icon shows 3 + 3 + 1 = 7.
  showParentList(json::array({
      message("text", {{"parentSenderID", 12}}),
      message("reminder", {{"parentSenderID", 12}, {"reminder", 1}}),
      message("survey", {{"parentSenderID", 12}, {"survey", 2}}),
      message("visit", {{"parentSenderID", 12}, {"signatureConfirmation", 1}}),
      message("signed", {{"parentSenderID", 12},
                         {"signatureConfirmation", 1},
                         {"imgFile", {{"__type", "File"}, {"name", "s.png"}, {"url", "u"}}}}),
      message("answered", {{"parentSenderID", 12}, {"reminder", 1}, {"answered", true}}),
      message("tasks only", {{"parentSenderID", 14}, {"survey", 1}}),
  }));
  EXPECT_EQ(badgeOf(rowOf(12)), "3");
  EXPECT_EQ(markOf(rowOf(12)), "3 to answer");
  EXPECT_EQ(badgeOf(rowOf(14)), "") << "only an answer waits";
  EXPECT_EQ(markOf(rowOf(14)), "1 to answer");
  EXPECT_EQ(markOf(rowOf(157)), "");
  EXPECT_EQ(textOn(rowOf(12), "Sofía"), nullptr) << "one child: nothing to tell apart";
  EXPECT_EQ(phone.platform->system().badge(), 7);
  // The spoken name runs from therapist to child, answers waiting and unread count, and leaves out
  // a part that is zero, as for 14 below. It names the child even though the drawn row of a
  // one-child parent does not.
  EXPECT_EQ(screen().table()->rowGroup(rowOf(12))->accessible().name,
            "Lucía Ramírez, Sofía Peña, 3 to answer, 3 unread");
  EXPECT_EQ(screen().table()->rowGroup(rowOf(14))->accessible().name,
            "Begoña Sánchez, Sofía Peña, 1 to answer");

  phone.setProfile({{"langPreference", "spanish"}});
  // The rows are redrawn without a new answer from the backend, so the counts must be kept and
  // their wording chosen at drawing time.
  screen().table()->reloadData();
  EXPECT_EQ(markOf(rowOf(12)), "3 por responder");
  EXPECT_EQ(screen().table()->rowGroup(rowOf(12))->accessible().name,
            "Lucía Ramírez, Sofía Peña, 3 por responder, 3 sin leer");
  EXPECT_EQ(toAnswerText(core::Language::Both, 2), "2 to answer/2 por responder");
}

TEST_F(MessagesSceneTest, AParentOfSeveralChildrenSeesTheChildUnderEachTherapist) {
  signInParent();
  // Replaces the single child set by signInParent. This has to happen before the list opens, since
  // it asks for one patient file per pid.
  phone.setProfile({{"pids", {1001, 1002}}});
  buildParentList(json::array(), "english", {1001, 1002});
  const engine::Text* sofia = textOn(rowOf(12), "Peña");
  ASSERT_NE(sofia, nullptr);
  EXPECT_EQ(sofia->text(), "Sofía Peña");
  // y grows downwards, so the smaller value is the higher text.
  EXPECT_LT(titleOf(rowOf(12))->contentBounds().y, sofia->contentBounds().y) << "under the name";
  ASSERT_NE(textOn(rowOf(14), "Peña"), nullptr);
  // 14 treats both children, so this row joins their names, in the order of pids.
  EXPECT_EQ(textOn(rowOf(14), "Peña")->text(), "Sofía Peña, Mateo Peña");
  EXPECT_EQ(textOn(rowOf(157), "Peña"), nullptr);
}

TEST_F(MessagesSceneTest, UnreadQueryAsksForTheLastFourteenDaysOfTheViewer) {
  showParentList(json::array());
  const auto sent = phone.backend.sent(Match::query("Message"));
  ASSERT_EQ(sent.size(), 1u);
  // The whole condition is compared, so an extra filter would fail too. Dates such as 2024-03-05
  // sort as text just as they do as days, which is what lets $gte work here: on 2024-03-15 the
  // bound would be 2024-03-01, with that day included.
  EXPECT_EQ(sent[0].where(),
            (json{{"parentReceiverID", 501},
                  {"read", false},
                  {"MDate",
                   {{"$gte", core::localDateTextDaysBefore(phone.platform->loop().now(), 14)}}}}));
}

TEST_F(MessagesSceneTest, OpeningARowPassesItsMessagesAndDropsOnlyItsBadge) {
  // The message of 14 lies between those of 12, so the row's messages have to be picked out of a
  // mixed list.
  showParentList(
      json::array({message("a", {{"parentSenderID", 12}}), message("x", {{"parentSenderID", 14}}),
                   message("b", {{"senderID", 12}}), message("c", {{"parentSenderID", 12}})}));
  tapRow(rowOf(12));
  ASSERT_EQ(conversations.size(), 1u);
  const auto& params = conversations[0];
  EXPECT_EQ(params.viewID, 12);
  EXPECT_EQ(params.viewType, "therapist");
  EXPECT_EQ(params.viewerType, "parent");
  // The conversation's top bar names the row and the child.
  EXPECT_EQ(params.viewName, screen().allObjects()[rowOf(12)].name);
  EXPECT_EQ(params.viewChildren, std::vector<std::string>{"Sofía Peña"});
  // The unread list holds the answer in reverse order; the row's messages keep that order.
  std::vector<std::string> passed;
  for (const auto& m : params.unreadMsgsToPass) passed.push_back(m.objectId);
  EXPECT_EQ(passed, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(badgeOf(rowOf(12)), "");
  EXPECT_EQ(badgeOf(rowOf(14)), "1");
  // The three messages of 12 went out with the parameters; x is what remains for the other row.
  EXPECT_EQ(screen().allUnreadMsgs().size(), 1u);
}

TEST_F(MessagesSceneTest, ComingBackAsksAgainOnlyWhileOtherRowsHaveUnreadMessages) {
  showParentList(json::array(
      {message("a", {{"parentSenderID", 12}}), message("x", {{"parentSenderID", 14}})}));
  const auto unreadQueries = [this] { return phone.countSent(kUnreadQuery); };
  const auto ownPushes = [this] { return phone.countSent(kOtherDevicesRefresh); };
  EXPECT_EQ(ownPushes(), 1u);

  tapRow(rowOf(12));
  openMessages();
  EXPECT_EQ(unreadQueries(), 2u);  // 14's message is still unread
  EXPECT_TRUE(phone.platform->activity().isOn());
  // The old messages are dropped when the query goes out, not when its answer comes, so the list
  // does not go on counting what may have been read meanwhile.
  EXPECT_TRUE(screen().allUnreadMsgs().empty());
  phone.answerResults(kUnreadQuery, json::array({message("x", {{"parentSenderID", 14}})}));
  EXPECT_FALSE(phone.platform->activity().isOn());

  tapRow(rowOf(14));
  openMessages();
  // Opening 14 took the last unread message, so this return has nothing to check and the count
  // stays at 2.
  EXPECT_EQ(unreadQueries(), 2u);
}

TEST_F(MessagesSceneTest, ShowingAsksTheBackendToRefreshTheOtherDevicesOnlyWhenTheyMayHoldAPush) {
  showParentList(json::array({message("a", {{"parentSenderID", 12}})}));
  const auto ownPushes = [this] { return phone.countSent(kOtherDevicesRefresh); };
  EXPECT_EQ(ownPushes(), 1u) << "the first showing";
  EXPECT_EQ(phone.countSent(Match::push()), 0u) << "the backend decides whether a push goes out";
  const auto comeBack = [this] { goAwayAndBack(); };
  comeBack();
  EXPECT_EQ(ownPushes(), 1u) << "no push came since: nothing to clear";

  auto& events = phone.platform->events();
  // A push without a text is the refresh itself. If it counted as something to clear, one refresh
  // would bring about the next.
  events.emitNotification({engine::Notification::Kind::Remote, "", ""});  // its own empty push
  comeBack();
  EXPECT_EQ(ownPushes(), 1u);
  events.emitNotification({engine::Notification::Kind::Remote, "", "Lucía sent you a message"});
  phone.platform->alerts().press(phone.alerts().back().id, 0);
  comeBack();
  EXPECT_EQ(ownPushes(), 2u) << "a text's push reached the user's devices";

  // No notification is emitted between the two events, so the return from the background must by
  // itself count as a reason to refresh.
  events.emitSystem(engine::SystemEvent::Suspend);
  events.emitSystem(engine::SystemEvent::Resume);
  phone.answerResults(kUnreadQuery, json::array());
  comeBack();
  EXPECT_EQ(ownPushes(), 3u) << "pushes of the background went to the notifications";
}

TEST_F(MessagesSceneTest, OverlappingUnreadAnswersCountEachMessageOnce) {
  showParentList(json::array());
  auto& events = phone.platform->events();
  events.emitNotification({engine::Notification::Kind::Remote, "", "Lucía sent you a message"});
  // The alert has to be closed between the pushes: a text's push that finds it open sends no
  // second query, and this test needs two of them open at once.
  phone.platform->alerts().press(phone.alerts().back().id, 0);
  events.emitNotification({engine::Notification::Kind::Remote, "", "Lucía sent you a message"});
  const auto open = phone.pendingWith(kUnreadQuery);
  ASSERT_EQ(open.size(), 2u);
  const json both = {{"results", json::array({message("a", {{"parentSenderID", 12}}),
                                              message("b", {{"parentSenderID", 12}})})}};
  // Both answers hold the same two messages. Adding the second answer to the first would show 4
  // instead of 2.
  phone.respond(open[0], 200, both.dump());
  phone.respond(open[1], 200, both.dump());
  EXPECT_EQ(badgeOf(rowOf(12)), "2");
  EXPECT_EQ(phone.platform->system().badge(), 2);
}

TEST_F(MessagesSceneTest, PushWhileShownRefreshesAndOpensOneNewMessageAlert) {
  showParentList(json::array(), "spanish");
  auto& events = phone.platform->events();
  // Opening the list may have cleared notifications already, so the checks count from here.
  const int clears = phone.platform->system().notificationClears();
  events.emitNotification({engine::Notification::Kind::Remote, "", ""});  // the own-channel push
  EXPECT_EQ(phone.countSent(kUnreadQuery), 1u);
  events.emitNotification({engine::Notification::Kind::Remote, "", "Lucía sent you a message"});
  events.emitNotification({engine::Notification::Kind::Remote, "", "Lucía sent you a message"});
  // All three pushes clear the notifications, but together they lead to one new query and one
  // alert: the push without a text asks for nothing, and the second text arrives while the first
  // one's alert is open.
  EXPECT_EQ(phone.platform->system().notificationClears(), clears + 3);
  EXPECT_EQ(phone.countSent(kUnreadQuery), 2u);
  ASSERT_EQ(phone.alerts().size(), 1u);
  EXPECT_EQ(phone.alerts()[0].title, "Nuevo Mensaje");
  EXPECT_EQ(phone.alerts()[0].message, "Lucía sent you a message");

  phone.platform->alerts().press(phone.alerts()[0].id, 0);
  phone.platform->scenes().gotoScene("elsewhere", {engine::SceneEffect::None, 0});
  events.emitNotification({engine::Notification::Kind::Remote, "", "Lucía sent you a message"});
  EXPECT_TRUE(phone.alerts().empty());
  // Only the banner's look for what arrived: the hidden list's counts wait for its return.
  EXPECT_EQ(phone.countSent(kUnreadQuery), 3u);
  EXPECT_TRUE(screen().allUnreadMsgs().empty());
}

TEST_F(MessagesSceneTest, SignatureRowOpensUnlessTheBackendAnnouncesANewerVersion) {
  showParentList(json::array());
  // The signature row is the last entry, after all conversations.
  const auto signatureRow = screen().allObjects().size() - 1;
  tapRow(signatureRow);  // the update check has not answered yet
  phone.advance(500);    // the slide up
  ASSERT_EQ(signatures.size(), 1u);
  EXPECT_FALSE(signatures[0].telepractice || signatures[0].missedVisit || signatures[0].peVisit);

  openMessages();
  // The announced version is read from the file with ID 0. With 1.56 the row still opens; with
  // 1.57 further down it does not, and the number of signatures stays at 2.
  phone.answerResults(Match::query("TherapistFile", {{"ID", 0}}),
                      json::array({{{"ID", 0}, {"latestMessengerUpdate", 1.56}}}));
  tapRow(signatureRow);
  phone.advance(500);
  EXPECT_EQ(signatures.size(), 2u);

  openMessages();
  phone.answerResults(Match::query("TherapistFile", {{"ID", 0}}),
                      json::array({{{"ID", 0}, {"latestMessengerUpdate", 1.57}}}));
  // Closed first, so that alerts()[0] after the tap is the signature gate's alert and not this
  // one.
  phone.platform->alerts().cancel(phone.alerts()[0].id);  // the update check's own alert
  tapRow(signatureRow);
  phone.advance(500);
  EXPECT_EQ(signatures.size(), 2u);
  ASSERT_EQ(phone.alerts().size(), 1u);
  EXPECT_EQ(phone.alerts()[0].title, "Version #1.57");
  EXPECT_EQ(phone.alerts()[0].message, "You must update to sign. Would you like to install it?");
  EXPECT_EQ(phone.alerts()[0].buttons, (std::vector<std::string>{"NO", "YES"}));
  phone.platform->alerts().press(phone.alerts()[0].id, 0);
  EXPECT_TRUE(phone.platform->system().openedUrls().empty());

  // The gate asks again on each tap; NO above changed nothing. Button 1 is YES and opens the
  // store.
  tapRow(signatureRow);
  phone.platform->alerts().press(phone.alerts()[0].id, 1);
  EXPECT_EQ(phone.platform->system().openedUrls(),
            std::vector<std::string>{"https://store.test/ios/qmv"});
  // The exit comes after the store has been opened, within the second that passes here.
  phone.advance(1000);
  EXPECT_TRUE(phone.platform->system().exitRequested());
}

TEST_F(MessagesSceneTest, SignatureGateSpeaksTheLanguage) {
  // In the two-language case the message is joined by a line break and the button by a slash,
  // while the title stays in English alone. The version prints as 1.6, without a padding zero.
  const struct {
    const char* lang;
    const char* title;
    const char* message;
    const char* yes;
  } cases[] = {
      {"spanish", "Versión #1.6", "Debes actualizar para firmar. ¿Le gustaría instalarlo?", "Sí"},
      {"", "Version #1.6",
       "You must update to sign. Would you like to install it?\nDebes actualizar para firmar. "
       "¿Le gustaría instalarlo?",
       "YES/Sí"},
  };
  showParentList(json::array());
  // Sets the announced version directly, so the update check needs no answer and raises no alert
  // of its own.
  phone.app->latestUpdate = 1.6;
  for (const auto& c : cases) {
    phone.setProfile({{"langPreference", c.lang}});
    tapRow(screen().allObjects().size() - 1);
    ASSERT_EQ(phone.alerts().size(), 1u);
    EXPECT_EQ(phone.alerts()[0].title, c.title);
    EXPECT_EQ(phone.alerts()[0].message, c.message);
    EXPECT_EQ(phone.alerts()[0].buttons, (std::vector<std::string>{"NO", c.yes}));
    // Ends the round without choosing a button, which must not open the signature either, and
    // leaves no alert for the next round to find.
    phone.platform->alerts().cancel(phone.alerts()[0].id);
  }
  EXPECT_TRUE(signatures.empty());
}

TEST_F(MessagesSceneTest, SignatureRowSpeaksALanguageChosenWhileTheListIsShown) {
  const struct {
    const char* lang;
    const char* title;
  } cases[] = {
      {"spanish", "Terapia Hoy / Enviar Firma"},
      {"english", "Therapy Today / Send Signature"},
      {"", "Therapy Today / Terapia Hoy - Send Signature / Enviar Firma"},
  };
  showParentList(json::array());
  const std::size_t signatureRow = screen().allObjects().size() - 1;
  for (const auto& c : cases) {
    phone.setProfile({{"langPreference", c.lang}});
    // The list was built once, in English. Since the rows are just redrawn here, the title has to
    // be chosen at drawing time and not stored with the entry.
    screen().table()->reloadData();
    EXPECT_EQ(titleOf(signatureRow)->text(), c.title) << "langPreference " << c.lang;
  }
}

TEST_F(MessagesSceneTest, SignatureRowTellsThatTodaysVisitIsSigned) {
  const struct {
    const char* lang;
    const char* title;
  } cases[] = {
      {"spanish", "Terapia Hoy / Firmada ✓"},
      {"english", "Therapy Today / Signed ✓"},
      {"", "Therapy Today / Terapia Hoy - Signed / Firmada ✓"},
  };
  showParentList(json::array());
  const std::size_t signatureRow = screen().allObjects().size() - 1;
  // Today is taken from the phone's loop, the clock the app goes by, so that both mean the same
  // day.
  const std::int64_t now = phone.platform->loop().now();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    // The stored note marks the row only if its date and its parent both fit; the second loop
    // breaks one of them at a time.
    phone.setProfile({{"langPreference", c.lang},
                      {"signedVisit", {{"date", core::localDateText(now)}, {"parentID", 501}}}});
    screen().table()->reloadData();
    EXPECT_EQ(titleOf(signatureRow)->text(), c.title);
  }
  // A signature of yesterday, or of another parent on this phone, leaves today's to be sent.
  for (const json& signedVisit :
       {json{{"date", core::localDateTextDaysBefore(now, 1)}, {"parentID", 501}},
        json{{"date", core::localDateText(now)}, {"parentID", 502}}}) {
    phone.setProfile({{"langPreference", "english"}, {"signedVisit", signedVisit}});
    screen().table()->reloadData();
    EXPECT_EQ(titleOf(signatureRow)->text(), "Therapy Today / Send Signature") << signedVisit;
  }
}

TEST_F(MessagesSceneTest, TheShownSignatureRowChangesAsTheSignatureIsReceived) {
  showParentList(json::array());
  const std::size_t signatureRow = screen().allObjects().size() - 1;
  // No reloadData follows, so the notice itself has to redraw the row that is on screen.
  phone.app->saveNotice().signatureReceived();
  EXPECT_EQ(titleOf(signatureRow)->text(), "Therapy Today / Signed ✓");
}

TEST_F(MessagesSceneTest, TodaysSignaturesOnTheBackendMarkTheRowAndASecondSigningAsksFirst) {
  const Match signedQuery = Match::query("Covid19Sig", {{"parentID", 501}});
  showParentList(json::array());
  const std::size_t signatureRow = screen().allObjects().size() - 1;
  const auto sent = phone.backend.sent(signedQuery);
  ASSERT_EQ(sent.size(), 1u);
  // Records are asked for by parent, day and an existing image, so a record without its image does
  // not make the day count as signed.
  EXPECT_EQ(sent[0].where(), (json{{"parentID", 501},
                                   {"SDate", core::localDateText(phone.platform->loop().now())},
                                   {"imgFile", {{"$exists", true}}}}));
  EXPECT_EQ(titleOf(signatureRow)->text(), "Therapy Today / Send Signature") << "before the answer";
  // 1001 is this parent's one child, so a single record completes the day.
  phone.answerResults(signedQuery, json::array({{{"pid", 1001}}}));
  EXPECT_EQ(titleOf(signatureRow)->text(), "Therapy Today / Signed ✓");

  tapRow(signatureRow);
  ASSERT_EQ(phone.alerts().size(), 1u);
  EXPECT_EQ(phone.alerts()[0].title, "Signed Today");
  EXPECT_EQ(phone.alerts()[0].message,
            "Today's visit is signed already. Do you want to sign again?");
  EXPECT_EQ(phone.alerts()[0].buttons, (std::vector<std::string>{"NO", "YES"}));
  phone.platform->alerts().press(phone.alerts()[0].id, 0);
  phone.run();
  EXPECT_TRUE(signatures.empty()) << "NO keeps the list";
  // The question comes again after a NO: the refusal is not remembered, and the row stays usable.
  tapRow(signatureRow);
  ASSERT_EQ(phone.alerts().size(), 1u);
  phone.platform->alerts().press(phone.alerts()[0].id, 1);
  phone.advance(500);  // the slide up
  EXPECT_EQ(signatures.size(), 1u);
}

TEST_F(MessagesSceneTest, TodaysSigningIsAskedAgainOnlyOnReturnsThatMayHaveChangedIt) {
  // The count goes 1 for the first showing, still 1 after a conversation, 2 after another screen,
  // still 2 once signed, and 3 after the return to the foreground.
  const Match signedQuery = Match::query("Covid19Sig");
  showParentList(json::array());
  // An empty answer leaves the day unsigned. That is what keeps the later returns asking; a record
  // for 1001 would stop them, as it does further down.
  phone.answerResults(signedQuery, json::array());
  tapRow(rowOf(12));
  phone.advance(500);
  ASSERT_EQ(conversations.size(), 1u);
  openMessages();
  EXPECT_EQ(phone.countSent(signedQuery), 1u) << "a conversation signs nothing";
  goAwayAndBack();
  EXPECT_EQ(phone.countSent(signedQuery), 2u) << "another screen may have";
  phone.answerResults(signedQuery, json::array({{{"pid", 1001}}}));
  goAwayAndBack();
  EXPECT_EQ(phone.countSent(signedQuery), 2u) << "signed stays signed for the day";
  phone.platform->events().emitSystem(engine::SystemEvent::Suspend);
  phone.platform->events().emitSystem(engine::SystemEvent::Resume);
  phone.run();
  EXPECT_EQ(phone.countSent(signedQuery), 3u) << "a return to the foreground asks again";
}

TEST_F(MessagesSceneTest, AnUnsignedDayOpensTheSignatureWithoutAsking) {
  showParentList(json::array());
  phone.answerResults(Match::query("Covid19Sig"), json::array());
  tapRow(screen().allObjects().size() - 1);
  phone.advance(500);
  EXPECT_TRUE(phone.alerts().empty());
  EXPECT_EQ(signatures.size(), 1u);
}

TEST(SignedToday, TheQuestionBeforeSigningAgainInEachForm) {
  const auto spanish = signAgainQuestion(core::Language::Spanish);
  EXPECT_EQ(spanish.title, "Firmada Hoy");
  EXPECT_EQ(spanish.message, "La visita de hoy ya está firmada. ¿Quiere firmar otra vez?");
  EXPECT_EQ(spanish.buttons, (std::vector<std::string>{"NO", "Sí"}));
  // Title and button join the two languages with a slash, the longer message with a line break. NO
  // is the same word in both and appears once.
  const auto both = signAgainQuestion(core::Language::Both);
  EXPECT_EQ(both.title, "Signed Today/Firmada Hoy");
  EXPECT_EQ(both.message,
            "Today's visit is signed already. Do you want to sign again?\nLa visita de hoy ya está "
            "firmada. ¿Quiere firmar otra vez?");
  EXPECT_EQ(both.buttons, (std::vector<std::string>{"NO", "YES/Sí"}));
}

TEST(SignedToday, EveryChildNeedsASignatureOfToday) {
  using Visits = std::vector<backend::signature::SignedVisit>;
  // Each known child has to be among the records, in whatever order: 1002 before 1001 will do,
  // while 1009 does not help 1001. Without known children a plain test of all of them would
  // succeed on no records too, so the last case makes sure that at least one is needed.
  const struct {
    std::vector<long long> pids;
    Visits found;
    bool signedToday;
  } cases[] = {
      {{1001}, {{1001}}, true},
      {{1001, 1002}, {{1001}}, false},
      {{1001, 1002}, {{1002}, {1001}}, true},
      {{1001}, {{1009}}, false},
      {{}, {{1009}}, true},  // children the phone does not know: any signature of the parent's
      {{}, {}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(everyChildSigned(c.pids, c.found), c.signedToday) << c.pids.size() << " children";
  }
}

TEST_F(MessagesSceneTest, WelcomeComesOnceAfterTheFirstListOfAParent) {
  showParentList(json::array(), "english", /*welcomed=*/false);
  ASSERT_EQ(phone.alerts().size(), 1u);
  EXPECT_EQ(phone.alerts()[0].title, "Welcome!");
  EXPECT_EQ(phone.alerts()[0].message,
            "Thank you for downloading Tamsorn Text!\n\nThe number on the app's icon counts new "
            "messages and the answers waiting for you.");
  // The flag is stored while the alert is still open and not when it is pressed, so the welcome
  // counts as given from the moment it appears.
  EXPECT_EQ(phone.profile()["firstOpen"], true);
  phone.platform->alerts().press(phone.alerts()[0].id, 0);
  // Going to the background and back refreshes the list, which is a second chance for the welcome
  // to appear.
  phone.platform->events().emitSystem(engine::SystemEvent::Suspend);
  phone.platform->events().emitSystem(engine::SystemEvent::Resume);
  phone.answerResults(kUnreadQuery, json::array());
  EXPECT_TRUE(phone.alerts().empty());
}

TEST_F(MessagesSceneTest, TherapistListGreysTheIdZeroParentAndNeverWelcomes) {
  showTherapistList(json::array(
      {message("a", {{"parentSenderID", 501}}), message("z", {{"parentSenderID", 0}})}));
  const auto& entries = screen().allObjects();
  // The heading and three parents; a therapist's list has no signature row at its end.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, "Patients");
  EXPECT_EQ(badgeOf(1), "1");
  EXPECT_EQ(badgeOf(3), "");
  EXPECT_DOUBLE_EQ(titleOf(3)->alpha(), 0.65);
  EXPECT_TRUE(titleOf(3)->style().bold);  // the practice's staff name
  EXPECT_FALSE(titleOf(1)->style().bold);
  EXPECT_TRUE(phone.alerts().empty());

  tapRow(3);  // greyed, and still a conversation
  ASSERT_EQ(conversations.size(), 1u);
  EXPECT_EQ(conversations[0].viewID, 0);
  EXPECT_EQ(conversations[0].viewType, "parent");
  EXPECT_EQ(conversations[0].viewerType, "therapist");
  // The id-0 row shows no badge for message z, yet the message is not lost: it is handed over when
  // the row is opened.
  EXPECT_EQ(conversations[0].unreadMsgsToPass.size(), 1u);
}

// The texts a drawn row shows, in drawing order.
std::vector<std::string> textsOf(engine::Group* row) {
  // A row that is not drawn gives an empty list, so the comparison fails with a readable
  // difference instead of a crash.
  std::vector<std::string> texts;
  if (!row) return texts;
  for (const auto& child : row->children()) {
    if (auto* text = dynamic_cast<engine::Text*>(child.get())) texts.push_back(text->text());
  }
  return texts;
}

// Carmen (18) treated the child once: she is on no patient file now, and her messages still
// arrive.
json fromCarmen(const std::string& id) {
  return message(id, {{"parentSenderID", 18}, {"senderName", "carmen.ortiz"}});
}

TEST_F(MessagesSceneTest, ASenderTheListNoLongerShowsGetsARowAndTheIconCountsTheRows) {
  // Neither 18 nor 16 belongs to the child's therapists or the office. Carmen wrote first, so the
  // rows end with 18, 16 and the signature button. The icon shows 1 for 12, 2 for Carmen and 1 for
  // 16, which makes 4.
  showParentList(json::array({message("a", {{"parentSenderID", 12}}), fromCarmen("c1"),
                              message("u", {{"parentSenderID", 16}}), fromCarmen("c2")}),
                 "spanish");
  // Kept as a reference to the scene's own list: the checks after the second answer read the
  // rebuilt rows through it.
  const auto& entries = screen().allObjects();
  ASSERT_EQ(entries.back().type, ListEntry::Type::Button) << "the signature row stays last";
  const std::size_t carmen = rowOf(18);
  EXPECT_EQ(carmen, entries.size() - 3) << "after the list's own rows, in the order they wrote";
  EXPECT_EQ(entries[rowOf(16)].name, "Terapeuta anterior") << "a sender who signed no name";
  EXPECT_TRUE(entries[carmen].former);
  EXPECT_EQ(textsOf(screen().table()->rowGroup(carmen)),
            (std::vector<std::string>{"carmen.ortiz", "Ya no atiende a su hijo", "2"}));
  EXPECT_EQ(phone.platform->system().badge(), 4);

  tapRow(carmen);
  ASSERT_EQ(conversations.size(), 1u);
  EXPECT_EQ(conversations[0].viewID, 18);
  EXPECT_EQ(conversations[0].viewType, "therapist");
  EXPECT_EQ(conversations[0].viewName, "carmen.ortiz");
  EXPECT_TRUE(conversations[0].formerPartner);
  EXPECT_EQ(conversations[0].unreadMsgsToPass.size(), 2u);
  EXPECT_EQ(phone.platform->system().badge(), 2) << "the rest of the rows";

  // Read, the row has nothing more to show and goes; so does 16's, answered elsewhere.
  openMessages();
  phone.answerResults(kUnreadQuery, json::array({message("a", {{"parentSenderID", 12}})}));
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.former; }),
            0);
  EXPECT_EQ(entries.back().type, ListEntry::Type::Button);
  EXPECT_EQ(badgeOf(rowOf(12)), "1");
  EXPECT_EQ(phone.platform->system().badge(), 1);
}

TEST_F(MessagesSceneTest, AListShortOfRowsTakesNoSenderForAFormerOne) {
  signInParent();
  openMessages();
  // The office query fails and the patient file comes back empty, so rows are missing because the
  // data is. In such a list an unknown sender may be a current therapist whose row could not be
  // built. Carmen therefore gets no row, and the icon counts just the message of 5, who has one.
  phone.fail(Match::query("TherapistFile", {{"office", 1}}));
  phone.answerResults(Match::query("PatientFile", {{"ID", 1001}}), json::array());
  phone.answerTherapistList(directoryList());
  phone.answerResults(kUnreadQuery,
                      json::array({fromCarmen("c1"), message("d", {{"parentSenderID", 5}})}));
  const auto& entries = screen().allObjects();
  EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e.former; }));
  EXPECT_EQ(phone.platform->system().badge(), 1) << "only what the rows show";
}

TEST_F(MessagesSceneTest, TherapistListGivesAParentNoLongerOnItARowAndCountsOnlyTheRows) {
  showTherapistList(
      json::array({message("a", {{"parentSenderID", 501}}), message("z", {{"parentSenderID", 0}}),
                   message("g", {{"parentSenderID", 777}, {"senderName", "old.mom"}})}));
  const auto& entries = screen().allObjects();
  // The heading, the three listed parents and the row added for 777. The icon's 2 below is one
  // message each for 501 and 777.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_TRUE(entries[4].former);
  EXPECT_EQ(textsOf(screen().table()->rowGroup(4)),
            (std::vector<std::string>{"old.mom", "No longer on your list", "1"}));
  EXPECT_EQ(phone.platform->system().badge(), 2) << "the id-0 row shows none of its message";
}

// Saving begins to fail after sign-in (a full disk): the phone says so once, in the preference's
// form, and goes on with what it had stored; it says so again only after a save has succeeded,
// and never while its alert is still open.
TEST_F(MessagesSceneTest, SavesThatFailAfterSignInAreToldOncePerRunOfFailures) {
  signInParent("spanish");
  const json stored = phone.profile();
  // Other alerts may be open at the same time, so the alerts are picked by title. The list is
  // built anew on each call and shows what is open at that moment.
  const auto told = [this] {
    std::vector<engine::OpenAlert> alerts;
    for (const auto& alert : phone.alerts()) {
      if (alert.title == app::profileNotSavedTitle(core::Language::Spanish)) {
        alerts.push_back(alert);
      }
    }
    return alerts;
  };
  const auto failingSave = [this] {
    qmv::testing::FullDisk full;
    phone.setProfile({{"holidays", {1}}});
  };
  {
    // The disk counts as full for as long as this object lives. The inner block ends that before
    // the checks, and opening the list and answering its queries all happen inside it.
    qmv::testing::FullDisk full;
    buildParentList(json::array({message("a", {{"parentSenderID", 12}})}), "spanish");
  }
  ASSERT_EQ(told().size(), 1u) << "every save of the list's building failed, told once";
  EXPECT_EQ(told()[0].message,
            "Este teléfono no pudo guardar sus datos; su almacenamiento puede estar lleno. Por "
            "favor libere espacio.");
  EXPECT_EQ(badgeOf(rowOf(12)), "1") << "the list goes on";
  // A save that fails must not leave half of its changes behind: the profile reads as it did after
  // sign-in.
  EXPECT_EQ(phone.profile(), stored);

  phone.platform->alerts().press(told()[0].id, 0);
  failingSave();
  EXPECT_TRUE(told().empty()) << "the same run of failures";
  phone.setProfile({{"holidays", json::array()}});
  failingSave();
  ASSERT_EQ(told().size(), 1u) << "a new run after a save that succeeded";
  // This success ends the second run of failures, so the next failure would be told again. The
  // alert of that run was not pressed, however, and while it is open no other is added.
  phone.setProfile({{"holidays", json::array()}});
  failingSave();
  EXPECT_EQ(told().size(), 1u) << "never on top of itself";
}

TEST(ListRowsTest, StaffNameIsBoldOnParentRowsOnly) {
  // The same name is tried on both kinds of row: as the staff name it is bold for a parent and not
  // for a therapist. The office and the developer are bold by their own names, whatever the staff
  // name is.
  const std::string staff = "Maria Quintero";
  EXPECT_TRUE(isBoldName({ListEntry::Type::Parent, 3, "Maria Quintero"}, staff));
  EXPECT_FALSE(isBoldName({ListEntry::Type::Therapist, 3, "Maria Quintero"}, staff));
  EXPECT_TRUE(isBoldName({ListEntry::Type::Therapist, 3, "Billing Office"}, staff));
  EXPECT_TRUE(isBoldName({ListEntry::Type::Parent, 3, "QMV Developer"}, staff));
  EXPECT_FALSE(isBoldName({ListEntry::Type::Parent, 3, "Ana Peña"}, ""));
}

TEST_F(MessagesSceneTest, VisitorSeesTheSignatureRowAloneAndABadgeOfZero) {
  // The badge starts at 3 and the busy indicator is on, so the zero and the off further down show
  // that the list resets them itself.
  phone.platform->system().setBadge(3);
  phone.setProfile({{"visitor", true}, {"parentID", 501}, {"langPreference", "spanish"}});
  phone.platform->activity().setOn(true);  // as sign-in leaves it
  openMessages();
  ASSERT_EQ(screen().allObjects().size(), 1u);
  EXPECT_EQ(titleOf(0)->text(), "Terapia Hoy / Enviar Firma");
  EXPECT_EQ(phone.platform->system().badge(), 0);
  EXPECT_FALSE(phone.platform->activity().isOn());
  EXPECT_EQ(phone.alerts().size(), 1u);  // the welcome
  EXPECT_EQ(phone.countSent(kUnreadQuery), 0u);

  // Set once more because coming to the foreground must clear the badge too, again without an
  // unread query: a visitor's list has no conversations to count.
  phone.platform->system().setBadge(2);
  phone.platform->events().emitSystem(engine::SystemEvent::Resume);
  EXPECT_EQ(phone.platform->system().badge(), 0);
  EXPECT_EQ(phone.countSent(kUnreadQuery), 0u);
}

TEST_F(MessagesSceneTest, BackgroundHidesTheListAndForegroundRefreshesIt) {
  showParentList(json::array({message("a", {{"parentSenderID", 12}})}));
  // Set by hand, so that the check after Suspend sees the flag being cleared and not merely its
  // initial value.
  phone.app->lifecycle().calledCheckBroadcastMsgs = true;
  auto& events = phone.platform->events();
  events.emitSystem(engine::SystemEvent::Suspend);
  EXPECT_FALSE(screen().table()->view().isVisible());
  EXPECT_FALSE(phone.app->lifecycle().calledCheckBroadcastMsgs);
  events.emitSystem(engine::SystemEvent::Resume);
  EXPECT_TRUE(screen().table()->view().isVisible());
  // The old messages go as soon as the app returns. The busy indicator covers the time until the
  // answer, which here is empty and brings the badge down to 0.
  EXPECT_TRUE(screen().allUnreadMsgs().empty());
  EXPECT_TRUE(phone.platform->activity().isOn());
  phone.answerResults(kUnreadQuery, json::array());
  EXPECT_FALSE(phone.platform->activity().isOn());
  EXPECT_EQ(phone.platform->system().badge(), 0);
}

TEST_F(MessagesSceneTest, RegistrationReportUpdatesTheInstallation) {
  showParentList(json::array());
  // The token travels in the notification's second field and has to reach the installation record
  // unchanged, in a single request.
  phone.platform->events().emitNotification(
      {engine::Notification::Kind::Registration, "ios-token-1", ""});
  EXPECT_EQ(phone.countSent(Match::create("_Installation", {{"deviceToken", "ios-token-1"}})), 1u);
}

TEST_F(MessagesSceneTest, EachPhoneKeepsItsStatusBarStripClear) {
  showParentList(json::array());
  // The settings bar comes first, below the strip.
  constexpr double bar = SettingsBar::kHeight;
  // The strip is one part in 21 of 693, which is 33, and the list gets the other 660. The settings
  // bar is taken from the list's share, so top and height still add up to 693.
  EXPECT_DOUBLE_EQ(screen().table()->view().y(), 693.0 / 21 + bar);
  EXPECT_DOUBLE_EQ(screen().table()->view().clip()->height, 693.0 * 20 / 21 - bar);
  qmv::testing::MessagesTestPhone android("android");
  registerScenes(*android.app);
  // A visitor's list is enough to measure, as its one row is built without answers from the
  // backend.
  android.setProfile({{"visitor", true}});
  android.platform->scenes().gotoScene("Messages", {engine::SceneEffect::None, 0});
  auto* list = dynamic_cast<MessagesScene*>(android.platform->scenes().loadedScene("Messages"));
  // The Android status bar covers its profile's top strip.
  EXPECT_DOUBLE_EQ(list->table()->view().y(), 24 + bar);
  EXPECT_DOUBLE_EQ(list->table()->view().clip()->height, 640 - 24 - bar);
}

}  // namespace
}  // namespace qmv::scenes
