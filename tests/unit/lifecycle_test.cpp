/*
 * Drives the app on a headless phone through notifications, suspend, resume and exit, and checks
 * what it sends, clears and logs. Each test first loads real scenes with show, then emits events
 * on the platform and reads the effect from the recorded requests or the app's state. Several
 * screens are loaded on purpose, so that an event handled once per screen instead of once per app
 * shows up as a wrong count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "app/scene_names.h"
#include "engine/events.h"
#include "engine/log.h"
#include "engine/qt/headless_platform.h"
#include "messages_test_phone.h"
#include "register_scenes.h"
#include "scenes/signature/signature_scene.h"

namespace qmv::testing {
namespace {

using nlohmann::json;

engine::Notification registration(const std::string& token) {
  engine::Notification n;
  n.kind = engine::Notification::Kind::Registration;
  n.token = token;
  return n;
}

// The kind is left as Notification sets it, which is what separates a push from a registration
// here.
engine::Notification push(const std::string& alert) {
  engine::Notification n;
  n.alert = alert;
  return n;
}

class LifecycleTest : public ::testing::Test {
 protected:
  LifecycleTest() {
    scenes::registerScenes(*phone.app);
    // An empty scene of the test's own, a place to go to so that the app's screens can be left and
    // removed.
    phone.platform->scenes().registerScene("elsewhere",
                                           [] { return std::make_unique<engine::Scene>(); });
    phone.setProfile({{"parentID", 501}, {"pids", {1001}}, {"langPreference", "english"}});
  }
  // Without an effect or a duration the change needs no time to pass; run() then lets the work it
  // queued take place before the test goes on.
  void show(const char* name) {
    phone.platform->scenes().gotoScene(name, {engine::SceneEffect::None, 0});
    phone.run();
  }
  std::size_t installationsSent() const { return phone.countSent({"POST", "/installations"}); }

  MessagesTestPhone phone;
};

// Three screens are loaded before the first token arrives, so a registration made per screen would
// count 3 instead of 1.
TEST_F(LifecycleTest, ATokenIsRegisteredOnceHoweverManyScreensHaveLoaded) {
  show(app::scene::kMenu);
  show(app::scene::kMessages);
  show(app::scene::kBubbleMessages);
  auto& events = phone.platform->events();
  events.emitNotification(registration("token-1"));
  phone.run();
  EXPECT_EQ(installationsSent(), 1u);
  EXPECT_EQ(phone.app->lifecycle().pushToken(), "token-1");

  events.emitNotification(registration("token-1"));
  phone.run();
  EXPECT_EQ(installationsSent(), 1u) << "the same token again";

  events.emitNotification(registration("token-2"));
  phone.run();
  EXPECT_EQ(phone.app->lifecycle().pushToken(), "token-2");
  // Asked for by the token's text, because the request for token-1 still counts among those sent.
  EXPECT_EQ(phone.countSent({"/installations", "token-2"}), 1u) << "a new token is registered";
}

TEST_F(LifecycleTest,
       EachPushClearsThePendingNotificationsOnceAndEverySuspendEndsTheCheckedPeriod) {
  show(app::scene::kMenu);
  EXPECT_TRUE(phone.app->lifecycle().calledCheckBroadcastMsgs) << "the login screen came into view";
  show(app::scene::kMessages);
  show(app::scene::kBubbleMessages);
  // Taken after the screens are shown, as only the clear caused by the push is of interest; with
  // three screens loaded it must still be exactly one.
  const int clearsBefore = phone.platform->system().notificationClears();
  phone.platform->events().emitNotification(push("New message"));
  EXPECT_EQ(phone.platform->system().notificationClears(), clearsBefore + 1);

  phone.platform->events().emitSystem(engine::SystemEvent::Suspend);
  EXPECT_FALSE(phone.app->lifecycle().calledCheckBroadcastMsgs);
  phone.platform->events().emitSystem(engine::SystemEvent::Resume);
  show(app::scene::kMessages);
  EXPECT_TRUE(phone.app->lifecycle().calledCheckBroadcastMsgs) << "the next screen checks again";
}

// Both ways of leaving run on the same phone, one after the other, so pushes are counted from the
// start of each pass and the resume at its end readies the scene for the next.
TEST_F(LifecycleTest, LeavingWhileASignatureRetryRunsSendsTheErrorPushInsteadOfAnAlert) {
  for (const auto leaving : {engine::SystemEvent::Suspend, engine::SystemEvent::Exit}) {
    show(app::scene::kSignature);
    auto& notice = phone.app->saveNotice();
    // The retry has to be under way before the app is left: the saving alert is up and one failure
    // has been reported.
    notice.showSavingAlert();
    notice.updateFailure();
    const std::size_t pushesBefore = phone.countSent(Match::push());
    phone.platform->events().emitSystem(leaving);
    EXPECT_EQ(phone.countSent(Match::push()), pushesBefore + 1);
    EXPECT_FALSE(notice.canShowSigFailure());
    auto* signature = dynamic_cast<scenes::SignatureScene*>(
        phone.platform->scenes().loadedScene(app::scene::kSignature));
    ASSERT_NE(signature, nullptr);
    // Only Suspend marks the scene as suspended; after Exit the flag stays false.
    EXPECT_EQ(signature->appSuspended(), leaving == engine::SystemEvent::Suspend);
    phone.platform->events().emitSystem(engine::SystemEvent::Resume);
    EXPECT_FALSE(signature->appSuspended());
    for (const auto& alert : phone.alerts()) EXPECT_NE(alert.title, "ERROR");
  }
}

TEST_F(LifecycleTest,
       OnceAConversationScreenLoadedAnEscapedErrorIsLoggedWithItsStackAndTheAppGoesOn) {
  std::vector<std::string> logged;
  const auto previous = engine::log::setSink(
      [&](engine::log::Level, const std::string& line) { logged.push_back(line); });
  show(app::scene::kBubbleMessages);
  // Drops what loading the screen logged, so that the one line expected below can only be the
  // error's.
  logged.clear();
  phone.platform->loop().after(0, [] { throw std::runtime_error("row without a message"); });
  int afterwards = 0;
  // Due after the throwing task, so it runs only if the loop outlives the exception.
  phone.platform->loop().after(1, [&] { ++afterwards; });
  phone.advance(5);
  // Put back before the first ASSERT: that one returns from the test on failure, and the sink
  // would then still refer to the destroyed vector.
  engine::log::setSink(previous);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("unhandled error: row without a message"), std::string::npos);
  EXPECT_GT(std::count(logged[0].begin(), logged[0].end(), '\n'), 2) << "and the calls before it";
  EXPECT_EQ(afterwards, 1);
}

TEST_F(LifecycleTest, ARemovedScreenHearsNoEventAndNoAnswerOfItsRequests) {
  show(app::scene::kMessages);
  show(app::scene::kBubbleMessages);
  ASSERT_GT(phone.http.open(), 0u) << "the screens' requests are still out";
  // The screens are left before they are removed, so none of them is the current scene when it
  // goes.
  show("elsewhere");
  phone.platform->scenes().removeScene(app::scene::kMessages);
  phone.platform->scenes().removeScene(app::scene::kBubbleMessages);
  phone.platform->scenes().removeScene(app::scene::kMenu);

  auto& events = phone.platform->events();
  events.emitSystem(engine::SystemEvent::Suspend);
  events.emitSystem(engine::SystemEvent::Resume);
  events.emitNotification(push("Please confirm therapy"));
  // By index: an answer may send more requests.
  for (std::size_t i = 0; i < phone.http.requests().size(); ++i) {
    // The id is copied out, since the answer below may add to the list it was read from.
    const auto id = phone.http.requests()[i].id;
    if (phone.http.isOpen(id)) phone.respond(id, 200, R"({"results":[]})");
  }
  // Ten seconds let timers that the screens had started come due as well, after their scenes are
  // gone.
  phone.advance(10'000);
  EXPECT_EQ(phone.platform->scenes().currentScene(), "elsewhere");
}

}  // namespace
}  // namespace qmv::testing
