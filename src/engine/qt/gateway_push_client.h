#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/events.h"
#include "engine/http.h"
#include "engine/lifetime.h"
#include "engine/loop.h"

namespace qmv::engine {

// What the push gateway knows a device by; the same facts give the same token every run.
struct PushDevice {
  std::string platform;  // "ios" or "android"
  std::string deviceId;
};

// The desktop's stand-in for APNs/FCM: registers the device with the devserver's push gateway
// and long-polls for the notifications that pushes to its installation leave there. It never
// gives up: a failed or refused request is tried again after a growing pause, so a gateway that
// goes away and comes back is picked up again.
class GatewayPushClient {
 public:
  using OnToken = std::function<void(std::string token)>;
  using OnNotification = std::function<void(const Notification& notification)>;

  // The gateway answers an empty poll after this long; it stays below the Http transfer
  // time-out so that a quiet gateway is not taken for a dead one.
  static constexpr int kPollWaitMs = 20'000;
  static constexpr std::int64_t kFirstRetryMs = 1'000;
  static constexpr std::int64_t kMaxRetryMs = 15'000;

  GatewayPushClient(Loop& loop, Http& http, std::string gatewayUrl, PushDevice device,
                    OnToken onToken, OnNotification onNotification);
  ~GatewayPushClient();
  GatewayPushClient(const GatewayPushClient&) = delete;
  GatewayPushClient& operator=(const GatewayPushClient&) = delete;

  // Registers, reports the token once, then polls until stop(). Calling it while running does
  // nothing.
  void start();
  void stop();

 private:
  void registerDevice();
  void poll();
  void onRegistered(const HttpEvent& event);
  void onPolled(const HttpEvent& event);
  void retryLater(void (GatewayPushClient::*step)());
  std::function<void(const HttpEvent&)> handler(
      void (GatewayPushClient::*method)(const HttpEvent&));

  Loop& loop_;
  Http& http_;
  std::string baseUrl_;
  PushDevice device_;
  OnToken onToken_;
  OnNotification onNotification_;

  bool running_ = false;
  // Renewed by start() and stop(), so answers and timers of an earlier run, or after
  // destruction (Http reports cancelled requests), are ignored.
  Lifetime lifetime_;
  std::optional<RequestId> request_;
  std::optional<TimerId> retryTimer_;
  std::int64_t retryMs_ = kFirstRetryMs;
  std::string token_;
  std::int64_t lastSeq_ = 0;
};

}  // namespace qmv::engine
