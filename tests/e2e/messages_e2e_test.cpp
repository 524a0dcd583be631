// A parent's phone and a therapist's phone in one process against the local backend: each builds
// its conversation list from the demo practice, and a push reaches the other phone through the
// gateway.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/message_record.h"
#include "backend/push_messages.h"
#include "core/identity.h"
#include "engine/platform.h"
#include "scenes/messages/messages_scene.h"
#include "support/e2e_phone.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::E2EPhone;
using qmv::testing::LiveBackend;

// Drives whole phones against a running backend and checks what reaches the conversation list, the
// icon's badge and the alerts. The first test compares the lists of two signed-in phones with
// known ids, then stores a message from one and follows its push to the other. The second sends
// the same push text before and after a sign-in and compares the scene the phone ends on. Answers
// and pushes arrive later than the calls that cause them, so results are polled through `live`
// before they are checked.
bool listed(const ListEntries& entries, ListEntry::Type type, long long id) {
  // Type and id must both match: a parent row numbered 12 does not pass for therapist 12.
  return std::any_of(entries.begin(), entries.end(),
                     [&](const ListEntry& e) { return e.type == type && e.id == id; });
}

class MessagesE2E : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test. The phones are locals of the test body, so they
  // are gone before this is destroyed.
  LiveBackend live;
};

TEST_F(MessagesE2E, ListsFromTheDemoPracticeAndAPushRaisesTheTherapistsBadge) {
  E2EPhone parent(live, "parent-phone");
  E2EPhone therapist(live, "therapist-phone", "android");
  ASSERT_TRUE(parent.start());
  ASSERT_TRUE(therapist.start());
  ASSERT_TRUE(parent.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(therapist.signIn("lucia", "demo1234"));

  // Ana's child is treated by Lucía (12) and Begoña Sánchez (14); Tomás (16) is not active. The
  // offices and the developer are always offered.
  ASSERT_TRUE(live.waitUntil([&] { return !parent.list().allObjects().empty(); }));
  const auto& parentRows = parent.list().allObjects();
  for (long long id : {12, 14, 156, 5}) {
    EXPECT_TRUE(listed(parentRows, ListEntry::Type::Therapist, id)) << "missing therapist " << id;
  }
  // Absence means something only because the wait above has seen a filled list; an empty one would
  // pass too.
  EXPECT_FALSE(listed(parentRows, ListEntry::Type::Therapist, 16));
  ASSERT_TRUE(live.waitUntil([&] { return !therapist.list().allObjects().empty(); }));
  const auto& therapistRows = therapist.list().allObjects();
  // 501 is the parent on the other phone, so the pair that exchanges the message below is on both
  // lists.
  for (long long id : {501, 502, 503, 504}) {
    EXPECT_TRUE(listed(therapistRows, ListEntry::Type::Parent, id)) << "missing parent " << id;
  }

  // Ana writes to Lucía as the conversation screen does: the message, then its push.
  std::string objectId;
  const backend::message::NewText text =
      backend::message::writtenAt({.text = "¿Mañana a las 4? " + LiveBackend::unique("e2e"),
                                   .parentSenderID = 501,
                                   .parentReceiverID = 12,
                                   .pid = 1001,
                                   .senderName = "ana.pena"},
                                  live.loop().now(), core::kCurrentUpdate);
  // The push goes out from the answer to the store, so the message is already there when the other
  // phone reacts. An answer without an objectId leaves the string empty, and the wait below then
  // fails.
  backend::message::createMessage(parent.app().rest(), text, [&](const auto& stored) {
    objectId = stored.response.value_or(json::object()).value("objectId", "");
    parent.app().rest().sendPush(backend::push::newMessage("therapist12", "ana.pena"),
                                 [](const auto&) {});
  });
  ASSERT_TRUE(live.waitUntil([&] { return !objectId.empty(); })) << "the message was not stored";

  // Compares the backend's id, so an unread message left by another run cannot pass for this one.
  const auto hasIt = [&] {
    const auto& unread = therapist.list().allUnreadMsgs();
    return std::any_of(unread.begin(), unread.end(),
                       [&](const auto& m) { return m.objectId == objectId; });
  };
  ASSERT_TRUE(live.waitUntil(hasIt)) << "the push did not bring the message to the therapist";
  // At least 1, not exactly 1: other unread messages of the account may count too.
  EXPECT_GE(therapist.platform().system().badge(), 1);
  const auto newMessageAlert = [&] {
    const auto alerts = therapist.platform().alerts().open();
    return std::any_of(alerts.begin(), alerts.end(), [](const auto& alert) {
      return alert.message == "ana.pena sent you a message";
    });
  };
  EXPECT_TRUE(live.waitUntil(newMessageAlert));
}

TEST_F(MessagesE2E, PleaseConfirmTherapyOpensTheListOnlyOnceSomebodySignedIn) {
  E2EPhone phone(live, "login-phone");
  ASSERT_TRUE(phone.start());
  ASSERT_EQ(phone.platform().scenes().currentScene(), "menu");
  const auto confirmTherapy = [&] {
    // Addressed by device token, since the phone has no user's channels before sign-in.
    const auto pushed = live.await([&](auto cb) {
      live.client().sendPush({{"where", {{"deviceToken", phone.app().lifecycle().pushToken()}}},
                              {"data", {{"alert", "Please confirm therapy"}}}},
                             cb);
    });
    ASSERT_TRUE(pushed.ok()) << pushed.error.value_or("");
  };

  confirmTherapy();
  // Without this wait the menu check could pass before the push had even arrived.
  ASSERT_TRUE(live.waitUntil([&] { return phone.hasHeard("Please confirm therapy"); }));
  EXPECT_EQ(phone.platform().scenes().currentScene(), "menu") << "the password is not skipped";

  ASSERT_TRUE(phone.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(phone.closeAlert("Welcome!"));
  // Leaves the list first, so that finding Messages afterwards is the work of the push.
  ASSERT_TRUE(phone.openConversation(ListEntry::Type::Therapist, 12));
  confirmTherapy();
  EXPECT_TRUE(
      live.waitUntil([&] { return phone.platform().scenes().currentScene() == "Messages"; }));
}

}  // namespace
}  // namespace qmv::scenes
