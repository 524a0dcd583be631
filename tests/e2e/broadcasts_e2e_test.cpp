/*
 * Runs one phone twice under the same name and follows which demo broadcasts come up: five after
 * the sign-in, no second view in the same foreground period, and the visit still unanswered after
 * a suspend and resume. The fixture resets the broadcasts before and after the test, because the
 * answer given here is stored in the backend. At each stage inView waits for the scene to settle,
 * then shownKeys turns the messages on screen into seed keys to compare. The stages build on one
 * another, so their order matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "app/scene_names.h"
#include "engine/events.h"
#include "scenes/conversation_view/conversation_view.h"
#include "scenes/messages/list_entry.h"
#include "support/answer_finger.h"
#include "support/demo_broadcasts.h"
#include "support/e2e_phone.h"
#include "support/live_backend.h"
#include "support/live_records.h"
#include "unit/menu_screen_driver.h"

namespace qmv::scenes {
namespace {

using qmv::testing::AnswerFinger;
using qmv::testing::E2EPhone;
using qmv::testing::LiveBackend;

class BroadcastsE2E : public ::testing::Test {
 protected:
  // live is a member, so it is already built when this body runs and still there when the
  // destructor's body resets the broadcasts again.
  BroadcastsE2E() { qmv::testing::resetDemoBroadcasts(live); }
  ~BroadcastsE2E() override { qmv::testing::resetDemoBroadcasts(live); }

  // The demo broadcasts by their seed keys, each told by a piece of its text.
  static std::set<std::string> shownKeys(E2EPhone& phone) {
    // Each piece of text has to occur in one broadcast only, or a message would be counted under a
    // second key.
    static const std::pair<const char*, const char*> kTexts[] = {
        {"broadcast-closing", "closes early this Friday"},
        {"broadcast-parking", "parking lot is being repaved"},
        {"broadcast-picture", "new sensory gym"},
        {"broadcast-visit-monday", "on Monday at 3:00 PM"},
        {"broadcast-visit-wednesday", "on Wednesday at 4:30 PM"},
        {"broadcast-old-news", "Happy Thanksgiving"}};
    std::set<std::string> keys;
    for (const auto& message : phone.conversation().messages()) {
      for (const auto& [key, text] : kTexts) {
        if (message->record.text.find(text) != std::string::npos) keys.insert(key);
      }
    }
    return keys;
  }
  bool inView(E2EPhone& phone, const char* scene) {
    // All three conditions have to hold in the same poll: a scene can be current while its
    // transition or a request is still running.
    return live.waitUntil([&] {
      return phone.platform().scenes().currentScene() == scene &&
             !phone.platform().scenes().changing() && !phone.platform().activity().isOn();
    });
  }

  LiveBackend live;
};

TEST_F(BroadcastsE2E, AnasBroadcastsComeUpOncePerForegroundPeriodUntilAnswered) {
  {
    // The inner scope ends the first run before the second begins. Both use the same phone name,
    // which is how the second finds the profile the first left.
    E2EPhone first(live, "broadcast-phone");
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.signIn("ana.pena", "demo1234"));
    ASSERT_TRUE(first.closeAlert("Welcome!"));
  }
  // The next start knows Ana from the profile, but her practice's news wait for her password:
  // they come up over her list once she has signed in, their picture with them.
  E2EPhone phone(live, "broadcast-phone");
  ASSERT_TRUE(phone.startSignedIn());
  ASSERT_TRUE(inView(phone, app::scene::kMenu));
  scenes::testing::MenuScreenDriver(phone.platform().stage()).logIn("ana.pena", "demo1234");
  ASSERT_TRUE(inView(phone, app::scene::kShorthandMessages));
  const auto first = shownKeys(phone);
  for (const char* key : {"broadcast-closing", "broadcast-parking", "broadcast-picture",
                          "broadcast-visit-monday", "broadcast-visit-wednesday"}) {
    EXPECT_TRUE(first.count(key)) << key;
  }
  EXPECT_FALSE(first.count("broadcast-old-news")) << "older than a week";
  // This loop passes when no message matches; that the picture's broadcast is there at all was
  // checked by its key above.
  for (const auto& message : phone.conversation().messages()) {
    if (message->record.text.find("new sensory gym") != std::string::npos) {
      EXPECT_TRUE(message->hasDownloadedImage());
    }
  }
  EXPECT_TRUE(phone.shoot("/tmp/qmv-shots/e2e-broadcasts.png"));

  AnswerFinger finger(live, phone);
  const auto monday = finger.rowOf("on Monday at 3:00 PM");
  ASSERT_TRUE(monday);
  ASSERT_TRUE(finger.tap(*monday, "Confirm/Register"));
  ASSERT_TRUE(finger.answer("Confirm this visit and register the signature?", 1));
  // The query itself asks for the answered flag, so any record found is enough.
  ASSERT_TRUE(live.waitUntil([&] {
    const auto stored = qmv::testing::liveRecords(
        live, "Message", {{"seedKey", "broadcast-visit-monday"}, {"answered", true}});
    return !stored.empty();
  }));

  ASSERT_TRUE(phone.back(app::scene::kMessages));
  ASSERT_TRUE(inView(phone, app::scene::kMessages)) << "no second view in the same period";

  // The pair ends one foreground period and begins the next, which lets unanswered broadcasts come
  // up again.
  phone.platform().events().emitSystem(engine::SystemEvent::Suspend);
  phone.platform().events().emitSystem(engine::SystemEvent::Resume);
  // The broadcasts may take the screen before the conversation can be opened by hand. Then
  // openConversation may fail, and it is enough that their view is already current.
  ASSERT_TRUE(phone.openConversation(ListEntry::Type::Therapist, 12) ||
              phone.platform().scenes().currentScene() == app::scene::kShorthandMessages);
  ASSERT_TRUE(inView(phone, app::scene::kShorthandMessages));
  // Having been shown is enough to retire the three pieces of news. A visit stays until it is
  // answered: Monday's was, Wednesday's was only shown.
  const auto again = shownKeys(phone);
  EXPECT_TRUE(again.count("broadcast-visit-wednesday")) << "still unanswered";
  for (const char* gone :
       {"broadcast-closing", "broadcast-parking", "broadcast-picture", "broadcast-visit-monday"}) {
    EXPECT_FALSE(again.count(gone)) << gone << ": read, or answered";
  }

  // The backend keeps installation ids in lower case.
  std::string deviceId = phone.app().device().deviceId;
  // The characters pass as unsigned char because std::tolower is undefined for negative values.
  std::transform(deviceId.begin(), deviceId.end(), deviceId.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // A device id made anew at the second start would leave no single record shared by both runs.
  const auto installations =
      qmv::testing::liveRecords(live, "Installation", {{"installationId", deviceId}});
  EXPECT_EQ(installations.size(), 1u) << "one installation for the phone, over two runs";
}

}  // namespace
}  // namespace qmv::scenes
