/*
 * Runs the app against a simulated backend to check how a practice's recent messages are brought
 * up before a parent. Showing a screen starts a check: two Message queries go out one after the
 * other, their results are merged, pictures are downloaded, and only then does the read-only view
 * open over the current screen. A flag in the app's lifecycle limits this to one check per
 * foreground period. The backend answers queries when a test calls serve(), while picture
 * downloads are answered one by one, so a test can look at the state in between.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/scene_names.h"
#include "app/scene_params.h"
#include "core/local_date.h"
#include "engine/activity_indicator.h"
#include "engine/events.h"
#include "engine/image.h"
#include "engine/text_input.h"
#include "messages_test_phone.h"
#include "register_scenes.h"
#include "scenes/bubble_messages/bubble_messages_scene.h"
#include "scenes/conversation_view/input_panel.h"
#include "scenes/shorthand_messages/shorthand_messages_scene.h"

namespace qmv::testing {
namespace {

using nlohmann::json;

// The parent who receives and the practice that sends. A message counts as a broadcast by its
// parentSenderID, so one from therapist 12 stays out.
constexpr long long kAna = 501;
constexpr long long kOffice = 156;

class BroadcastCheckTest : public ::testing::Test {
 protected:
  BroadcastCheckTest() {
    scenes::registerScenes(*phone.app);
    // Cleared so that the first screen a test shows is free to start a check.
    phone.app->lifecycle().calledCheckBroadcastMsgs = false;
  }

  void asParent() {
    phone.setProfile({{"parentID", kAna}, {"pids", {1001}}, {"langPreference", "english"}});
  }
  // Counts back from the event loop's clock, the one the app runs on, so the limits of the week do
  // not depend on the day the tests run.
  std::string daysAgo(int days) const {
    return core::localDateTextDaysBefore(phone.platform->loop().now(), days);
  }
  // A message of the practice to Ana, unread and needing no answer unless the fields say so.
  void office(const std::string& id, json fields = json::object()) {
    json message{{"objectId", id},     {"parentReceiverID", kAna}, {"parentSenderID", kOffice},
                 {"receiverID", kAna}, {"senderID", kOffice},      {"text", "News " + id},
                 {"read", false},      {"answered", false},        {"signatureConfirmation", 0},
                 {"MDate", daysAgo(1)}};
    // The given fields replace the defaults of the same name, so a test states only what differs,
    // such as an MDate eight days back.
    message.update(fields);
    phone.backend.add("Message", message);
  }
  // The address has to keep this form, because deliverPicture() and the failure test look for the
  // download under it.
  void image(const std::string& id) {
    office(id, {{"imgFile", {{"__type", "File"}, {"name", id + ".png"}}},
                {"imgURL", "http://files.test/" + id + ".png"}});
  }
  void show(const char* name) {
    phone.platform->scenes().gotoScene(name, {engine::SceneEffect::None, 0});
    phone.run();
  }
  // Counts every query since the test began. A full check for a parent sends two, so the count
  // goes from 0 to 2 and, after a second check, to 4.
  std::size_t checkQueries() const {
    return phone.backend.sent(Match::query("Message", {{"parentSenderID", kOffice}})).size();
  }
  std::string shown() const { return phone.platform->scenes().currentScene(); }
  // Valid only once the broadcast view has come up; the tests assert shown() first.
  scenes::ShorthandMessagesScene& view() {
    return *dynamic_cast<scenes::ShorthandMessagesScene*>(
        phone.platform->scenes().loadedScene(app::scene::kShorthandMessages));
  }
  // A set leaves the order of the rows out of the comparison. It would also hide a repeated row,
  // so it shows which messages came up and not how often.
  std::set<std::string> shownIds() {
    std::set<std::string> ids;
    for (const auto& message : view().messages()) ids.insert(message->record.objectId);
    return ids;
  }
  // Plays the server's part in a download: a real picture is copied to the path the request named,
  // and only then is the request answered, because the app may look for the file as soon as the
  // reply arrives. The reply's body stays empty, since the picture is already on disk.
  void deliverPicture(const std::string& id) {
    const auto download = phone.pending({"GET", "http://files.test/" + id + ".png"});
    for (const auto& sent : phone.http.requests()) {
      if (sent.id == download) {
        std::filesystem::copy_file(std::string(QMV_SOURCE_DIR) + "/assets/visit_icon.png",
                                   sent.request.downloadPath,
                                   std::filesystem::copy_options::overwrite_existing);
      }
    }
    phone.respond(download, 200, "");
  }

  MessagesTestPhone phone;
};

TEST_F(BroadcastCheckTest, ATherapistOrAPhoneWithoutAParentAsksNothingAndEndsTheBusyIndicator) {
  for (const json& profile : {json{{"therapistID", 12}}, json{{"parentID", 0}}}) {
    phone.setProfile(profile);
    // The flag is cleared again for the second profile; left set by the first pass, it could be
    // the reason that no query is sent.
    phone.app->lifecycle().calledCheckBroadcastMsgs = false;
    show(app::scene::kMenu);
    phone.backend.serve();
    EXPECT_EQ(checkQueries(), 0u) << profile.dump();
    EXPECT_FALSE(phone.platform->activity().isOn()) << profile.dump();
    EXPECT_EQ(shown(), app::scene::kMenu);
  }
}

// "unread" is found by the first query, "readRequest" by the second and "both" by either, yet it
// belongs in the view once. "answered" needs nothing more, "tooOld" lies outside the week, and
// "fromATherapist" has another sender.
TEST_F(BroadcastCheckTest, TheWeeksUnreadAndUnansweredSignatureRequestsComeUpOnceEach) {
  asParent();
  office("unread");
  office("both", {{"signatureConfirmation", 1}});
  office("readRequest", {{"read", true}, {"signatureConfirmation", 1}});
  office("answered", {{"read", true}, {"signatureConfirmation", 1}, {"answered", true}});
  office("tooOld", {{"MDate", daysAgo(8)}});
  office("fromATherapist", {{"parentSenderID", 12}, {"senderID", 12}});
  show(app::scene::kMessages);
  phone.backend.serve();

  const auto queries = phone.backend.sent(Match::query("Message", {{"parentSenderID", kOffice}}));
  ASSERT_EQ(queries.size(), 2u) << "one after the other";
  EXPECT_EQ(queries[0].where()["read"], false);
  EXPECT_EQ(queries[1].where()["answered"], false);
  EXPECT_EQ(queries[1].where()["signatureConfirmation"], 1);
  for (const auto& query : queries) {
    // The limit includes its own day: a message from seven days ago still counts, one from eight
    // days ago does not.
    EXPECT_EQ(query.where()["MDate"]["$gte"], daysAgo(7));
    EXPECT_EQ(query.where()["parentReceiverID"], kAna);
  }
  ASSERT_EQ(shown(), app::scene::kShorthandMessages);
  EXPECT_EQ(shownIds(), (std::set<std::string>{"unread", "both", "readRequest"}));
  EXPECT_EQ(view().prevView(), app::scene::kMessages);
  EXPECT_FALSE(view().inputPanel().inputTextField().isVisible()) << "the view only reads";
  EXPECT_FALSE(phone.platform->activity().isOn());
}

TEST_F(BroadcastCheckTest, TextsAndAPictureComeUpOnlyOnceThePictureHasArrived) {
  asParent();
  office("first");
  office("second");
  image("picture");
  show(app::scene::kMessages);
  phone.backend.serve();
  EXPECT_EQ(shown(), app::scene::kMessages) << "the picture is still on its way";
  // The busy indicator is already off while the picture loads, so the parent is not kept waiting
  // for it.
  EXPECT_FALSE(phone.platform->activity().isOn());

  deliverPicture("picture");
  ASSERT_EQ(shown(), app::scene::kShorthandMessages);
  EXPECT_EQ(shownIds(), (std::set<std::string>{"first", "second", "picture"}));
  for (const auto& message : view().messages()) {
    if (message->record.objectId == "picture") {
      EXPECT_TRUE(message->hasDownloadedImage());
    }
  }
}

TEST_F(BroadcastCheckTest, APictureThatStillFailsShowsTheRestMarkedAndComesAgainUnread) {
  asParent();
  image("onlyPicture");
  show(app::scene::kMessages);
  phone.backend.serve();
  // The loop runs kImageRetries + 1 times, for the first try and each retry. Before every failure
  // the old screen must still be in front; the view comes up only after the last one.
  for (int attempt = 0; attempt <= app::BroadcastCheck::kImageRetries; ++attempt) {
    ASSERT_EQ(shown(), app::scene::kMessages) << "attempt " << attempt;
    phone.respond(phone.pending({"GET", "http://files.test/onlyPicture.png"}), 404, "missing");
  }
  ASSERT_EQ(shown(), app::scene::kShorthandMessages) << "a list of pictures only is shown too";
  const auto& message = *view().messages().front();
  EXPECT_FALSE(message.hasDownloadedImage());
  EXPECT_NE(message.record.text.find("(The picture could not be loaded.)"), std::string::npos);
  // Serves once more so that a write marking the message as read would have gone out by now;
  // without this, finding none would prove little.
  phone.backend.serve();
  EXPECT_TRUE(phone.backend.sent(Match::update("Message", "onlyPicture")).empty())
      << "it stays unread, so the next check tries its picture again";
}

// Follows the count of queries through two foreground periods: 2 after the first check, still 2
// after moving between screens, and 4 after Suspend and Resume.
TEST_F(BroadcastCheckTest, OneCheckPerForegroundPeriodAndTheViewReturnsWhereItCameFrom) {
  asParent();
  office("news");
  show(app::scene::kMessages);
  phone.backend.serve();
  ASSERT_EQ(shown(), app::scene::kShorthandMessages);
  EXPECT_EQ(view().prevView(), app::scene::kMessages);
  phone.platform->events().emitNotification([] {
    engine::Notification push;
    push.alert = "New message";
    return push;
  }());
  EXPECT_EQ(view().messages().size(), 1u) << "a push keeps the rows";

  show(app::scene::kMessages);
  show(app::scene::kBubbleMessages);
  phone.backend.serve();
  EXPECT_EQ(checkQueries(), 2u) << "no second check in the same foreground period";

  office("later");
  show(app::scene::kMessages);
  phone.platform->events().emitSystem(engine::SystemEvent::Suspend);
  phone.platform->events().emitSystem(engine::SystemEvent::Resume);
  // The screen changes before the queries are answered, so the view must return to the
  // conversation and not to the list, which was in front when the app resumed.
  show(app::scene::kBubbleMessages);
  phone.backend.serve();
  EXPECT_EQ(checkQueries(), 4u) << "a new period checks again";
  ASSERT_EQ(shown(), app::scene::kShorthandMessages);
  EXPECT_EQ(view().prevView(), app::scene::kBubbleMessages);

  phone.platform->events().emitSystem(engine::SystemEvent::Suspend);
  phone.advance(1000);
  EXPECT_EQ(shown(), app::scene::kBubbleMessages) << "leaving for the background goes back";
}

// A visible picture of the promoted app anywhere on the screen.
bool promotionDrawn(const engine::Group& group) {
  // A hidden group hides whatever is in it, so its children are not searched; a visible picture
  // inside one is not on the screen.
  if (!group.isVisible()) return false;
  for (const auto& child : group.children()) {
    if (!child->isVisible()) continue;
    const auto* image = dynamic_cast<const engine::Image*>(child.get());
    if (image && image->file() == "DrovikFeature.png") return true;
    const auto* inner = dynamic_cast<const engine::Group*>(child.get());
    if (inner && promotionDrawn(*inner)) return true;
  }
  return false;
}

// The broadcasts are what the parent must read and answer: the day's promotion waits for the
// conversation list instead of covering them. The apps button stays in its corner.
TEST_F(BroadcastCheckTest, TheViewIsNotCoveredByThePromotionWhichWaitsForTheList) {
  asParent();
  phone.setProfile({{"lastAdShownDate", nullptr}});  // due at once
  office("news");
  show(app::scene::kBubbleMessages);
  phone.backend.serve();
  ASSERT_EQ(shown(), app::scene::kShorthandMessages);
  phone.advance(2000);  // well past the second after which the view once checked it
  EXPECT_FALSE(promotionDrawn(phone.platform->stage().root()));
  const auto& apps = view().appsButton();
  EXPECT_TRUE(apps.isVisible());
  // The button's left edge lies beyond the middle of the stage, which places it in the right half.
  EXPECT_GT(apps.contentBounds().x, phone.platform->stage().contentWidth() / 2);
  // A showing counts as spent once a number is stored here. A missing entry and the null set above
  // both mean that the promotion is still due.
  EXPECT_FALSE(phone.profile().contains("lastAdShownDate") &&
               phone.profile()["lastAdShownDate"].is_number())
      << "the day's showing is not spent";
}

// The broadcasts came up over the conversation a parent had just tapped: Back brings her to that
// conversation, with its partner, not to one with nobody.
TEST_F(BroadcastCheckTest, BackFromTheBroadcastsReturnsToTheConversationItCameUpOver) {
  asParent();
  office("news");
  // Goes to the scene directly because show() passes no parameters, and the partner to be found
  // again at the end is given only in them.
  phone.platform->scenes().gotoScene(
      app::scene::kBubbleMessages,
      {engine::SceneEffect::None, 0,
       app::BubbleMessagesParams{.viewID = 12, .viewType = "therapist", .viewerType = "parent"}});
  phone.run();
  phone.backend.serve();
  ASSERT_EQ(shown(), app::scene::kShorthandMessages);
  phone.platform->events().emitSystem(engine::SystemEvent::Suspend);  // the view goes back
  phone.advance(1000);
  ASSERT_EQ(shown(), app::scene::kBubbleMessages);
  // The cast is unchecked and relies on the assertion just above that this scene is in front.
  const auto& conversation = static_cast<scenes::BubbleMessagesScene*>(
                                 phone.platform->scenes().loadedScene(app::scene::kBubbleMessages))
                                 ->conversation();
  // Both values come from the parameters of the first opening, viewID 12 and viewType "therapist";
  // going back must restore them although the view itself was opened with parameters of its own.
  EXPECT_EQ(conversation.partnerId, 12);
  EXPECT_EQ(conversation.partnerKind, "therapist");
}

}  // namespace
}  // namespace qmv::testing
