#include "backend/installation.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "backend/push_messages.h"
#include "core/identity.h"
#include "core/local_date.h"
#include "core/profile_view.h"
#include "core/record_fields.h"

namespace qmv::backend {
namespace {

using core::readId;
using core::readText;
using nlohmann::json;

constexpr const char* kInstallLog = "InstallLog";
constexpr const char* kVisitorInstallLog = "VisitorInstallLog";
// Parse Server's code for a record that does not exist (any more).
constexpr long long kObjectNotFound = 101;

// Ids go into request paths; one that is not a plain backend id counts as none, so a damaged
// profile or answer cannot point a request at another path.
std::string storedId(const json& record, const std::string& field) {
  std::string id = readText(record, field);
  const bool plain = std::all_of(id.begin(), id.end(),
                                 [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; });
  return plain ? id : std::string();
}

bool backendLacksRecord(const ParseResponse& answer) {
  return !answer.ok() && answer.code == kObjectNotFound;
}

}  // namespace

DeviceInstallation::DeviceInstallation(RestClient& rest, core::ProfileStore& profiles,
                                       engine::Loop& loop, const engine::Device& device,
                                       PlatformToken platformToken)
    : rest_(rest),
      profiles_(profiles),
      loop_(loop),
      platform_(device.platform),
      deviceId_(device.deviceId),
      appName_(device.appName),
      platformToken_(std::move(platformToken)),
      installationRetry_(loop),
      logRetry_(loop) {}

json DeviceInstallation::channels(const json& profile, ChannelOrder order) const {
  const core::ProfileView user = core::profileView(profile);
  if (user.visitor) return json::array();
  std::string plain;
  if (user.isParent()) {
    plain = push::parentChannel(user.parentID);
  } else if (user.therapistID > 0) {
    plain = push::therapistChannel(user.therapistID);
  } else {
    return json::array();
  }
  // Pushes to a user go to the plain channel; the platform one lets the backend reach one platform.
  const std::string onPlatform = plain + platform_;
  return order == ChannelOrder::PlainFirst ? json::array({plain, onPlatform})
                                           : json::array({onPlatform, plain});
}

void DeviceInstallation::createInstallation(const std::string& token) {
  json profile = profiles_.loadGameData();
  const std::string installationId = storedId(profile, "installationID");
  // The backend lets a person's channels be set only by that person's session: before a
  // sign-in (a push token that arrives first) the device takes no channel of the user last
  // signed in here, and leaves those it already has as they are.
  const bool forUser = rest_.speaksForUser();
  if (installationId.empty()) {
    json record{{"channels", forUser ? channels(profile, ChannelOrder::PlainFirst) : json::array()},
                {"installationId", deviceId_},
                {"appName", appName_},
                {"deviceType", platform_},
                {"onUpdate", core::kCurrentUpdate}};
    if (!token.empty()) record["deviceToken"] = token;
    // Whatever the creation answered, the id is looked up by token: without one there is nothing
    // to look for. A creation that was never answered may have been stored all the same: the lookup
    // finds it, and the retry then updates it instead of creating another.
    rest_.createInstallation(record, lifetime_.bind([this, token](const ParseResponse& answer) {
      installationRetry_.retryIfUnanswered(answer, [this, token] { createInstallation(token); });
      if (!token.empty()) rememberInstallationOf(token, answer);
    }));
    return;
  }

  if (!profile.contains("deviceToken")) {
    profile["deviceToken"] = platformToken_();
    profiles_.saveGameData(profile);
  }
  json update{{"onUpdate", core::kCurrentUpdate}};
  if (forUser) update["channels"] = channels(profile, ChannelOrder::PlatformFirst);
  // An empty token would erase the one the backend holds, and with it the device's pushes.
  if (const std::string stored = readText(profile, "deviceToken"); !stored.empty()) {
    update["deviceToken"] = stored;
  }
  rest_.updateInstallation(
      installationId, update, lifetime_.bind([this, token](const ParseResponse& answer) {
        installationRetry_.retryIfUnanswered(answer, [this, token] { createInstallation(token); });
      }));
}

void DeviceInstallation::leaveChannels(std::function<void()> onDone) {
  const std::string installationId = storedId(profiles_.loadGameData(), "installationID");
  if (installationId.empty()) {
    onDone();
    return;
  }
  rest_.updateInstallation(installationId,
                           json{{"channels", json::array()}, {"onUpdate", core::kCurrentUpdate}},
                           [onDone = std::move(onDone)](const ParseResponse&) { onDone(); });
}

void DeviceInstallation::rememberInstallationOf(const std::string& token,
                                                const ParseResponse& creation) {
  json profile = profiles_.loadGameData();
  // The token is stored once: later ones only reach a creation, never the stored value.
  if (readText(profile, "deviceToken").empty()) {
    profile["deviceToken"] = token;
    profiles_.saveGameData(profile);
  }
  // A backend that gives the app no master key refuses it every look-up of installations: the
  // creation's own answer names the installation then.
  if (!rest_.hasMasterKey()) {
    if (creation.ok()) keepInstallationId(storedId(*creation.response, "objectId"));
    return;
  }
  const json query{{"where", {{"deviceToken", readText(profile, "deviceToken")}}}};
  rest_.getObjects("Installation", query, lifetime_.bind([this](const ParseResponse& answer) {
    const json found = answer.resultList();
    if (found.is_array() && !found.empty()) keepInstallationId(storedId(found.front(), "objectId"));
  }));
}

void DeviceInstallation::keepInstallationId(const std::string& id) {
  if (id.empty()) return;
  json latest = profiles_.loadGameData();
  latest["installationID"] = id;
  profiles_.saveGameData(latest);
}

void DeviceInstallation::createInstallLog() {
  const json profile = profiles_.loadGameData();
  const std::string logId = storedId(profile, "logID");
  if (logId.empty()) {
    createLog(profile);
    return;
  }
  updateLog(core::readFlag(profile, "visitor") ? kVisitorInstallLog : kInstallLog, logId);
}

void DeviceInstallation::createLog(const json& profile) {
  const bool visitor = core::readFlag(profile, "visitor");
  json record{{"installationId", deviceId_},
              {"appName", appName_},
              {"deviceType", platform_},
              {"deviceToken", readText(profile, "deviceToken")},
              {"parentID", readId(profile, "parentID")},
              {"therapistID", readId(profile, "therapistID")},
              {"MDate", today()},
              {"onUpdate", core::kCurrentUpdate}};
  if (!visitor) record["channels"] = channels(profile, ChannelOrder::PlainFirst);
  rest_.createObject(visitor ? kVisitorInstallLog : kInstallLog, record,
                     lifetime_.bind([this](const ParseResponse& answer) {
                       if (logRetry_.retryIfUnanswered(answer, [this] { createInstallLog(); })) {
                         return;
                       }
                       if (!answer.ok()) return;
                       const std::string id = storedId(*answer.response, "objectId");
                       if (id.empty()) return;
                       json latest = profiles_.loadGameData();
                       latest["logID"] = id;
                       profiles_.saveGameData(latest);
                     }));
}

void DeviceInstallation::updateLog(const std::string& logClass, const std::string& logId) {
  // Only an answer that the record is gone replaces it: a network failure says nothing about the
  // log, and replacing it then would leave the practice two logs for one device.
  rest_.getObject(logClass, logId,
                  lifetime_.bind([this, logClass, logId](const ParseResponse& found) {
                    if (!found.ok()) {
                      if (backendLacksRecord(found)) {
                        replaceLog();
                      } else {
                        logRetry_.retryIfUnanswered(found, [this] { createInstallLog(); });
                      }
                      return;
                    }
                    const json profile = profiles_.loadGameData();
                    json update{{"deviceToken", readText(profile, "deviceToken")},
                                {"parentID", readId(profile, "parentID")},
                                {"therapistID", readId(profile, "therapistID")},
                                {"MDate", today()},
                                {"onUpdate", core::kCurrentUpdate}};
                    if (logClass == kInstallLog) {
                      update["channels"] = channels(profile, ChannelOrder::PlatformFirst);
                    }
                    rest_.updateObject(logClass, logId, update,
                                       lifetime_.bind([this](const ParseResponse& updated) {
                                         if (backendLacksRecord(updated)) replaceLog();
                                       }));
                  }));
}

void DeviceInstallation::replaceLog() {
  json profile = profiles_.loadGameData();
  profile.erase("logID");
  profiles_.saveGameData(profile);
  createLog(profile);
}

std::string DeviceInstallation::today() const { return core::localDateText(loop_.now()); }

}  // namespace qmv::backend
