// The road of one message between two phones in one process, against the local backend: the
// parent writes, the therapist's phone is told through the push gateway and opens the row.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "backend/record_fields.h"
#include "engine/table_view.h"
#include "scenes/bubble_messages/bubble_messages_scene.h"
#include "support/live_backend.h"
#include "tour/live_phone.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::LiveBackend;
using testing::LivePhone;

constexpr long long kParent = 501;
constexpr long long kTherapist = 12;

json query(LiveBackend& live, const std::string& cls, const json& where) {
  const auto answer = live.await([&](auto cb) {
    live.client().getObjects(cls, {{"where", where}, {"limit", 50}}, cb);
  });
  return answer.resultList();
}

TEST(ConversationE2E, AParentsTextReachesTheTherapistsPhoneAndIsReadThere) {
  LiveBackend live;
  const std::string text = LiveBackend::unique("Hello from Ana");
  LivePhone parent(live, "parent", live.settings);
  LivePhone therapist(live, "therapist", live.settings);
  parent.signIn({{"username", "ana.pena"},
                 {"parentID", kParent},
                 {"pids", {1001}},
                 {"langPreference", "english"}});
  therapist.signIn({{"username", "lucia"},
                    {"therapistID", kTherapist},
                    {"parentID", 0},
                    {"langPreference", "english"}});
  ASSERT_TRUE(therapist.registerForPushes(live));

  parent.open(kTherapist, "therapist");
  ASSERT_TRUE(live.waitUntil([&] { return !parent.conversation().isLoading(); }));
  parent.send(text);
  ASSERT_NE(parent.find(text), nullptr) << "the bubble shows at once";
  EXPECT_EQ(parent.conversation().table()->numRows(), parent.conversation().messages().size());

  ASSERT_TRUE(live.waitUntil([&] {
    for (const auto& alert : therapist.alerts) {
      if (alert == "ana.pena sent you a message") return true;
    }
    return false;
  })) << "no push through the gateway";
  EXPECT_EQ(query(live, "Message", {{"text", text}}).size(), 1u);
  ASSERT_TRUE(live.waitUntil([&] {
    return query(live, "Message1", {{"text", text}}).size() == 1;
  }));
  ASSERT_TRUE(live.waitUntil([&] {
    for (const auto& record : query(live, "QVStatusUpdate", {{"pid", 1001}, {"tid", kTherapist}})) {
      if (backend::readText(record, "statusUpdate").find(text) != std::string::npos) return true;
    }
    return false;
  })) << "no transcript for the patient";
  parent.shoot("/tmp/qmv-shots/e2e-parent-sent.png");

  therapist.open(kParent, "parent");
  ASSERT_TRUE(live.waitUntil(
      [&] { return !therapist.conversation().isLoading() && therapist.find(text) != nullptr; }));
  const auto& conversation = therapist.conversation();
  EXPECT_FALSE(conversation.conversation().isOwn(therapist.find(text)->record)) << "on the left";
  therapist.shoot("/tmp/qmv-shots/e2e-therapist-received.png");
  ASSERT_TRUE(live.waitUntil([&] {
    const auto stored = query(live, "Message", {{"text", text}});
    return stored.size() == 1 && stored[0].value("read", false);
  })) << "the parent's message is marked read";
}

TEST(ConversationE2E, WithoutTheBackendTheBubbleSaysNotDeliveredAndNothingElseGoesOut) {
  LiveBackend live;
  const std::string text = LiveBackend::unique("Lost text");
  app::Settings unreachable = live.settings;
  unreachable.backend.url = "http://127.0.0.1:9/1/";
  unreachable.networkTimeoutMs = 3000;
  LivePhone parent(live, "offline-parent", unreachable);
  parent.signIn({{"username", "ana.pena"},
                 {"parentID", kParent},
                 {"pids", {1001}},
                 {"langPreference", "english"}});
  parent.open(kTherapist, "therapist");
  ASSERT_TRUE(live.waitUntil([&] { return !parent.conversation().isLoading(); }));
  parent.send(text);
  ASSERT_NE(parent.find(text), nullptr);
  ASSERT_TRUE(live.waitUntil([&] { return parent.find(text)->notDelivered; }));
  parent.shoot("/tmp/qmv-shots/e2e-not-delivered.png");
  EXPECT_TRUE(query(live, "Message1", {{"text", text}}).empty());
  EXPECT_TRUE(query(live, "QVStatusUpdate", {{"statusUpdate", {{"$regex", text}}}}).empty());
  const auto pushes = live.get(live.settings.pushGatewayUrl + "pushes");
  EXPECT_EQ(pushes.body.find(text), std::string::npos);
}

}  // namespace
}  // namespace qmv::scenes
