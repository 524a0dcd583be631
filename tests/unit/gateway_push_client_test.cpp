/*
 * Drives GatewayPushClient through its register-then-poll cycle with a fake HTTP layer and a
 * hand-moved clock. Starting posts the device; the answer's token goes to one callback and its seq
 * sets where the first poll begins. A good poll answer hands its notifications to the other
 * callback and leads to the next poll, while a failed one leads to a retry after a pause. Tests
 * play the gateway by answering the latest request, and advance the loop to let pauses run out.
 */
#include "engine/qt/gateway_push_client.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/manual_loop.h"
#include "support/fake_http.h"

namespace qmv::engine {
namespace {

using nlohmann::json;
using qmv::testing::FakeHttp;

// The badge is optional so that a null badge can be told from a number, zero included.
struct Seen {
  std::string alert;
  std::optional<int> badge;
};

class GatewayPushClientTest : public ::testing::Test {
 protected:
  GatewayPushClient makeClient() {
    // The trailing slash must not double up in the request paths; the last test gives the address
    // without one and expects the same /devices url.
    return GatewayPushClient(
        loop, http, "http://gw.test/", PushDevice{"ios", "device-7"},
        [this](std::string token) { tokens.push_back(std::move(token)); },
        [this](const Notification& notification) {
          EXPECT_EQ(notification.kind, Notification::Kind::Remote);
          seen.push_back({notification.alert, notification.badge});
        });
  }
  // A failed ASSERT here leaves only this helper, not the test that called it.
  void registerAs(const std::string& token, std::int64_t seq = 0) {
    ASSERT_EQ(http.last().url, "http://gw.test/devices");
    http.respond(http.lastId(), 200, json{{"token", token}, {"seq", seq}}.dump());
  }
  std::string pollUrl(const std::string& token, std::int64_t after) const {
    return "http://gw.test/devices/" + token + "/notifications?after=" + std::to_string(after) +
           "&wait=20000";
  }

  ManualLoop loop;
  FakeHttp http;
  std::vector<std::string> tokens;
  std::vector<Seen> seen;
};

TEST_F(GatewayPushClientTest, RegistersOnceThenPollsAfterTheNewestNumberItWasTold) {
  auto client = makeClient();
  client.start();
  // A second start while running sends nothing, so just one registration is seen.
  client.start();
  ASSERT_EQ(http.requests().size(), 1u);
  const HttpRequest& reg = http.last();
  EXPECT_EQ(reg.method, "POST");
  EXPECT_EQ(FakeHttp::header(reg, "Content-Type"), "application/json");
  EXPECT_EQ(json::parse(reg.body), json({{"platform", "ios"}, {"deviceId", "device-7"}}));

  registerAs("ios-abc", 41);
  EXPECT_EQ(tokens, std::vector<std::string>{"ios-abc"});
  EXPECT_EQ(http.last().method, "GET");
  // Polling begins after 41, the number from the registration, not from zero.
  EXPECT_EQ(http.last().url, pollUrl("ios-abc", 41));
  EXPECT_EQ(http.open(), 1u);
}

TEST_F(GatewayPushClientTest, NotificationsArriveInOrderAndTheNextPollAsksAfterTheLast) {
  auto client = makeClient();
  client.start();
  registerAs("ios-abc");
  http.respond(http.lastId(), 200, R"([
    {"seq": 5, "alert": "Ana sent you a message", "badge": 2, "sound": "tts_voice_message.mp3",
     "data": {"alert": "Ana sent you a message", "badge": 2, "sound": "tts_voice_message.mp3"}},
    {"seq": 9, "alert": "", "badge": null, "sound": "", "data": {}}
  ])");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].alert, "Ana sent you a message");
  EXPECT_EQ(seen[0].badge, 2);
  EXPECT_EQ(seen[1].alert, "");
  EXPECT_EQ(seen[1].badge, std::nullopt);
  // The next poll follows the last seq, 9, not the number of items received; gaps such as 5 to 9
  // are normal.
  EXPECT_EQ(http.last().url, pollUrl("ios-abc", 9));

  // An empty answer (the wait ended) and a repeated number bring nothing new.
  http.respond(http.lastId(), 200, "[]");
  // Seq 9 is not above the last one seen, so it is dropped, though the gateway sent it again.
  http.respond(http.lastId(), 200, R"([{"seq": 9, "alert": "again", "data": {}}])");
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(http.last().url, pollUrl("ios-abc", 9));
  EXPECT_EQ(tokens.size(), 1u);
}

TEST_F(GatewayPushClientTest, FailuresAreRetriedAfterADoublingPauseUpTo15Seconds) {
  auto client = makeClient();
  client.start();
  http.failNetwork(http.lastId());  // the gateway is not up yet
  EXPECT_EQ(http.open(), 0u);
  loop.advance(999);
  EXPECT_EQ(http.requests().size(), 1u);
  loop.advance(1);
  ASSERT_EQ(http.requests().size(), 2u);
  // This success also resets the pause, so the first failed poll below waits 1000 ms again, not
  // 2000.
  registerAs("ios-abc");

  // The gateway goes away: each failed poll waits twice as long, never more than 15 s.
  const std::vector<std::int64_t> pauses = {1000, 2000, 4000, 8000, 15000, 15000};
  // Network failures and 502 answers alternate to show that both feed one pause. Doubling 8000
  // would give 16000, which the cap cuts to 15000.
  for (std::size_t i = 0; i < pauses.size(); ++i) {
    const std::size_t before = http.requests().size();
    if (i % 2 == 0)
      http.failNetwork(http.lastId());
    else
      http.respond(http.lastId(), 502, "Bad Gateway");
    // Stopping one millisecond short and then adding it pins the pause exactly.
    loop.advance(pauses[i] - 1);
    EXPECT_EQ(http.requests().size(), before) << "retry " << i << " came early";
    loop.advance(1);
    ASSERT_EQ(http.requests().size(), before + 1) << "retry " << i << " did not come";
    EXPECT_EQ(http.last().url, pollUrl("ios-abc", 0));
  }

  // It comes back: a good answer resets the pause.
  http.respond(http.lastId(), 200, R"([{"seq": 3, "alert": "back", "data": {}}])");
  ASSERT_EQ(seen.size(), 1u);
  // A 200 whose body does not parse counts as a failure too. The retry comes after 1000 ms, since
  // the good answer reset the pause, and still asks after 3.
  http.respond(http.lastId(), 200, "not json");
  loop.advance(1000);
  EXPECT_EQ(http.last().url, pollUrl("ios-abc", 3));
  EXPECT_EQ(tokens.size(), 1u);
}

TEST_F(GatewayPushClientTest, StopCancelsThePollAndLateAnswersAndTimersDoNothing) {
  auto client = makeClient();
  client.start();
  registerAs("ios-abc");
  const RequestId poll = http.lastId();
  client.stop();
  EXPECT_TRUE(http.requests().back().cancelled);
  http.respond(poll, 200, R"([{"seq": 1, "alert": "late", "data": {}}])");
  EXPECT_TRUE(seen.empty());
  // Only the registration and the cancelled poll were sent; the late answer starts no new one.
  EXPECT_EQ(http.requests().size(), 2u);

  client.start();
  http.failNetwork(http.lastId());
  client.stop();
  // A minute is far beyond the 15 s cap, so a retry left behind by stop() would show as a fourth
  // request.
  loop.advance(60'000);
  EXPECT_EQ(http.requests().size(), 3u);
  EXPECT_EQ(loop.pending(), 0u);
}

TEST_F(GatewayPushClientTest, AHandlerMayStopTheClient) {
  // The handler has to name the client before it exists, hence an optional filled in afterwards.
  std::optional<GatewayPushClient> client;
  client.emplace(
      loop, http, "http://gw.test", PushDevice{"android", "d"}, [](std::string) {},
      [&](const Notification&) {
        seen.push_back({});
        client->stop();
      });
  client->start();
  EXPECT_EQ(http.last().url, "http://gw.test/devices");
  registerAs("android-x");
  http.respond(http.lastId(), 200, R"([{"seq": 1, "data": {}}, {"seq": 2, "data": {}}])");
  // Stopping inside the handler takes effect at once: the second item of the same answer is not
  // delivered, and no further poll is opened.
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(http.open(), 0u);
  client.reset();
}

}  // namespace
}  // namespace qmv::engine
