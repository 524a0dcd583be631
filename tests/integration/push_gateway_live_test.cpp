/*
 * Takes one push through the whole chain: the client gets a token from the gateway, an
 * installation ties that token to a fresh channel, and a push to the channel must come back
 * through the client's callback. The order is fixed, since the installation needs the token and
 * the push needs the installation.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/qt/gateway_push_client.h"
#include "support/live_backend.h"

namespace qmv::engine {
namespace {

using nlohmann::json;
using qmv::testing::LiveBackend;

TEST(GatewayPushLive, APushToTheInstallationChannelReachesTheClient) {
  LiveBackend live;
  // Declared before the client, whose callbacks hold references to both, so they outlive it.
  std::string token;
  std::vector<Notification> received;
  GatewayPushClient client(
      live.loop(), live.http(), live.settings.pushGatewayUrl,
      PushDevice{"ios", LiveBackend::unique("desktop")},
      [&](std::string t) { token = std::move(t); },
      [&](const Notification& notification) { received.push_back(notification); });
  client.start();
  ASSERT_TRUE(live.waitUntil([&] { return !token.empty(); })) << "no token from the gateway";

  const std::string channel = LiveBackend::unique("parent");
  auto installed = live.await([&](auto cb) {
    live.client().createInstallation({{"deviceType", "ios"},
                                      {"deviceToken", token},
                                      {"channels", {channel}},
                                      {"installationId", LiveBackend::unique("inst")}},
                                     cb);
  });
  ASSERT_TRUE(installed.ok()) << installed.error.value_or("");

  auto pushed = live.await([&](auto cb) {
    live.client().sendPush(
        {{"where", {{"channels", channel}}},
         {"data", {{"alert", "hi"}, {"badge", "Increment"}, {"sound", "tts_voice_message.mp3"}}}},
        cb);
  });
  ASSERT_TRUE(pushed.ok()) << pushed.error.value_or("");

  ASSERT_TRUE(live.waitUntil([&] { return !received.empty(); })) << "the push never arrived";
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].alert, "hi");
  // The push asks for "Increment", yet the client gets a number: this new installation had no
  // badge count, so the first push makes it 1.
  EXPECT_EQ(received[0].badge, 1);
}

}  // namespace
}  // namespace qmv::engine
