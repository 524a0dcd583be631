// Faults that users met, each walked through as the user met it, against the local backend.
#include <gtest/gtest.h>

#include <memory>

#include "engine/activity_indicator.h"
#include "engine/given_location.h"
#include "scenes/bubble_messages/bubble_messages_scene.h"
#include "scenes/messages/list_entry.h"
#include "scenes/signature/signature_scene.h"
#include "support/cuttable_link.h"
#include "support/e2e_phone.h"
#include "support/live_backend.h"
#include "support/signature_driver.h"

namespace qmv::testing {
namespace {

using scenes::ListEntry;

constexpr long long kTherapist = 12;

// The list has its rows and counts, and nothing is open over it.
bool listSettled(LiveBackend& live, E2EPhone& phone) {
  return live.waitUntil([&] {
    return phone.platform().scenes().currentScene() == "Messages" &&
           !phone.platform().scenes().changing() && !phone.platform().activity().isOn() &&
           phone.platform().alerts().open().empty();
  });
}

// Ana's conversation with Lucía holds messages; while the backend answers 503 with a proxy's HTML
// page, the conversation must not pass for an empty one.
TEST(UserFaultsE2E, AConversationThatCouldNotBeLoadedSaysSoAndLoadsOnRetry) {
  LiveBackend live;
  CuttableLink link(live.settings.backend.url);
  core::Settings settings = live.settings;
  settings.backend.url = link.url();
  E2EPhone parent(live, "unloaded-conversation-parent", settings);
  ASSERT_TRUE(parent.start());
  ASSERT_TRUE(parent.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(parent.closeAlert("Welcome!"));
  ASSERT_TRUE(parent.closePromotion());
  ASSERT_TRUE(listSettled(live, parent));

  link.answerUnavailable();
  ASSERT_TRUE(parent.openConversation(ListEntry::Type::Therapist, kTherapist));
  SignatureDriver finger(parent.platform().stage());
  ASSERT_TRUE(live.waitUntil([&] {
    return finger.findText("The messages could not be loaded.") ||
           finger.findText("No messages in the last 14 days");
  }));
  EXPECT_NE(finger.findText("The messages could not be loaded."), nullptr);
  EXPECT_EQ(finger.findText("No messages in the last 14 days"), nullptr)
      << "a conversation that was not loaded passes for an empty one";
  EXPECT_FALSE(parent.platform().activity().isOn());
  const engine::Text* retry = finger.findText("Retry");
  ASSERT_NE(retry, nullptr);
  parent.shoot("/tmp/qmv-shots/e2e-conversation-not-loaded.png");

  link.mend();
  finger.tap(*retry);
  ASSERT_TRUE(live.waitUntil([&] {
    auto& conversation = parent.conversation();
    return !conversation.isLoading() && !conversation.messages().empty();
  })) << "Retry did not load the conversation";
  EXPECT_EQ(finger.findText("The messages could not be loaded."), nullptr);
  EXPECT_EQ(finger.findText("Retry"), nullptr);
}

TEST(UserFaultsE2E, ASignatureThatArrivedIsToldAndTheSignatureRowShowsTodaySigned) {
  LiveBackend live;
  E2EPhone parent(live, "signature-received-parent");
  engine::LocationReport here;
  here.latitude = 41.88;
  here.longitude = -87.63;
  parent.platform().setLocation(
      std::make_unique<engine::GivenLocation>(parent.platform().loop(), here));
  ASSERT_TRUE(parent.start());
  ASSERT_TRUE(parent.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(parent.closeAlert("Welcome!"));
  SignatureDriver finger(parent.platform().stage());
  EXPECT_NE(finger.findText("Therapy Today / Send Signature"), nullptr);

  ASSERT_TRUE(parent.openSignature());
  engine::Platform& phone = parent.platform();
  ASSERT_TRUE(live.waitUntil([&] {
    return !phone.scenes().changing() && !phone.activity().isOn();
  })) << "the signature screen found no position";
  auto& screen = *static_cast<scenes::SignatureScene*>(phone.scenes().loadedScene("signature"));
  finger.sign(screen);
  if (screen.hasPlan()) finger.choose(screen, 0);
  ASSERT_TRUE(screen.saveButtonShown());
  finger.pressOk(screen);

  ASSERT_TRUE(live.waitUntil([&] {
    const auto open = phone.alerts().open();
    return open.size() == 1 && open[0].title == "Signature received" &&
           open[0].message == "Today's visit is signed.";
  })) << "nothing said that the signature arrived";
  parent.shoot("/tmp/qmv-shots/e2e-signature-received.png");
  ASSERT_TRUE(parent.closeAlert("Signature received"));
  EXPECT_NE(finger.findText("Therapy Today / Signed"), nullptr)
      << "the signature row does not show today's visit signed";
  EXPECT_EQ(finger.findText("Send Signature"), nullptr);
}

}  // namespace
}  // namespace qmv::testing
