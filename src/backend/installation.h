#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "backend/parse_response.h"
#include "backend/rest_client.h"
#include "backend/unanswered_retry.h"
#include "core/profile_store.h"
#include "engine/device.h"
#include "engine/lifetime.h"
#include "engine/loop.h"

namespace qmv::backend {

// Keeps this device reachable by pushes (its installation record, subscribed to the signed-in
// user's channels) and its install log, which tells the practice who uses the device and when
// the app last signed in there. Neither operation reports a result: both only change the profile
// (`deviceToken`, `installationID`, `logID`) and the backend.
class DeviceInstallation {
 public:
  // The push token that the platform holds now; empty while it has reported none.
  using PlatformToken = std::function<std::string()>;

  DeviceInstallation(RestClient& rest, core::ProfileStore& profiles, engine::Loop& loop,
                     const engine::Device& device, PlatformToken platformToken);

  // Creates the installation while the profile knows none, else updates it. `token` is the push
  // token when the caller has one (a registration report), empty otherwise (sign-in). The user's
  // channels go only with a request that speaks for the user (RestClient::speaksForUser).
  void createInstallation(const std::string& token);
  // Creates the install log while the profile knows none, else updates it; a log that the backend
  // no longer has is replaced by a new one.
  void createInstallLog();
  // Takes every channel off this device's installation, so that no push reaches it for the person
  // who signs out; `onDone` follows the backend's answer, or at once without an installation. Sent
  // while the person's session still speaks for them.
  void leaveChannels(std::function<void()> onDone);

 private:
  enum class ChannelOrder { PlainFirst, PlatformFirst };

  nlohmann::json channels(const nlohmann::json& profile, ChannelOrder order) const;
  // Stores the token and finds the installation's id (by token, or from the creation's answer).
  void rememberInstallationOf(const std::string& token, const ParseResponse& creation);
  void keepInstallationId(const std::string& id);
  void createLog(const nlohmann::json& profile);
  void updateLog(const std::string& logClass, const std::string& logId);
  void replaceLog();
  std::string today() const;

  RestClient& rest_;
  core::ProfileStore& profiles_;
  engine::Loop& loop_;
  std::string platform_;
  std::string deviceId_;
  std::string appName_;
  PlatformToken platformToken_;
  // A sign-in while the backend was down would otherwise leave the device without its user's
  // channels, and the user without pushes.
  UnansweredRetry installationRetry_;
  UnansweredRetry logRetry_;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::backend
