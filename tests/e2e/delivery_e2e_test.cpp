// How a parent's text fares, as the line under the newest bubble tells it, against the local
// backend: waiting while the backend cannot be reached, sent by itself once it can, and read once
// the therapist's phone has opened it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/record_fields.h"
#include "support/cuttable_link.h"
#include "support/e2e_phone.h"
#include "support/live_backend.h"
#include "support/live_records.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::CuttableLink;
using testing::E2EPhone;
using testing::LiveBackend;
using testing::liveRecords;

constexpr long long kParent = 501;
constexpr long long kTherapist = 12;

TEST(DeliveryE2E, AWaitingTextGoesOnceByItselfAndIsReadOnceTheTherapistOpensIt) {
  LiveBackend live;
  const std::string text = LiveBackend::unique("Sent again");
  CuttableLink link(live.settings.backend.url);
  core::Settings settings = live.settings;
  settings.backend.url = link.url();
  E2EPhone parent(live, "delivery-parent", settings);
  E2EPhone therapist(live, "delivery-therapist");
  ASSERT_TRUE(parent.start());
  ASSERT_TRUE(therapist.start());
  ASSERT_TRUE(parent.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(therapist.signIn("lucia", "demo1234"));
  ASSERT_TRUE(parent.closeAlert("Welcome!"));
  ASSERT_TRUE(parent.openConversation(ListEntry::Type::Therapist, kTherapist));
  link.cut();
  ASSERT_TRUE(parent.send(text));
  ASSERT_TRUE(live.waitUntil([&] { return parent.deliveryLineSays("Waiting to send"); }));
  parent.shoot("/tmp/qmv-shots/e2e-delivery-waiting.png");
  EXPECT_TRUE(liveRecords(live, "Message", {{"text", text}}).empty());

  link.mend();
  // By itself, once the outbox's first pause is over.
  ASSERT_TRUE(live.waitUntil([&] { return parent.deliveryLineSays("Delivered"); }));
  parent.shoot("/tmp/qmv-shots/e2e-delivery-delivered.png");
  ASSERT_TRUE(live.waitUntil([&] {
    return liveRecords(live, "Message1", {{"text", text}}).size() == 1 &&
           !liveRecords(live, "QVStatusUpdate", {{"statusUpdate", {{"$regex", text}}}}).empty();
  })) << "the copy and the transcript follow the stored text";
  EXPECT_EQ(liveRecords(live, "Message", {{"text", text}}).size(), 1u) << "one message, not two";

  ASSERT_TRUE(live.waitUntil([&] { return therapist.hasHeard("ana.pena sent you a message"); }));
  ASSERT_TRUE(therapist.closeAlert("New Message"));
  ASSERT_TRUE(therapist.openConversation(ListEntry::Type::Parent, kParent));
  ASSERT_TRUE(live.waitUntil([&] {
    const auto stored = liveRecords(live, "Message", {{"text", text}});
    return stored.size() == 1 && stored[0].value("read", false);
  }));

  // The parent's next load of the conversation takes the mark from the stored record.
  ASSERT_TRUE(parent.backToList());
  ASSERT_TRUE(parent.openConversation(ListEntry::Type::Therapist, kTherapist));
  ASSERT_NE(parent.find(text), nullptr);
  EXPECT_TRUE(live.waitUntil([&] { return parent.deliveryLineSays("Read"); }));
  parent.shoot("/tmp/qmv-shots/e2e-delivery-read.png");
}

}  // namespace
}  // namespace qmv::scenes
