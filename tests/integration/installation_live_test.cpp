/*
 * Registers a device with the live backend through DeviceInstallation and checks the records that
 * result. The create calls hand nothing back to the test, so it waits for the id to appear in the
 * profile, then fetches the record with that id through the REST client. The steps build on each
 * other: the therapist id goes into the profile first, then the installation is created, then its
 * log.
 */
#include <gtest/gtest.h>

#include "backend/installation.h"
#include "support/fake_keychain.h"
#include "support/live_backend.h"

namespace qmv::backend {
namespace {

using nlohmann::json;
using qmv::testing::LiveBackend;

class InstallationLive : public ::testing::Test {
 protected:
  // Waits for the profile field that an answer writes; false when the bound passed first.
  bool profileGains(const char* field, const std::string& other = "") {
    // Loads the profile anew on each poll, since the answer arrives while the loop runs. A value
    // equal to other still counts as not yet written.
    return live.waitUntil([&] {
      const std::string value = store.loadGameData().value(field, "");
      return !value.empty() && value != other;
    });
  }

  // Declaration order matters from here on: store needs live and keychain, and installation needs
  // client, store and deviceId.
  LiveBackend live;
  RestClient& client = live.client();
  qmv::testing::FakeKeychain keychain;
  core::ProfileStore store{live.tmp.path(), keychain};
  const std::string deviceId = LiveBackend::unique("device");
  // Leading characters "04217" would give 804217. They must begin with a digit, or stoll throws.
  const long long therapistId = 800'000 + std::stoll(LiveBackend::unique("").substr(0, 5));
  DeviceInstallation installation{
      client, store, live.loop(),
      engine::Device{"android", deviceId, "QMV Text", live.tmp.path(), live.tmp.path()},
      [] { return std::string(); }};
};

TEST_F(InstallationLive, InstallationAndInstallLogReachTheBackend) {
  json profile = store.loadGameData();
  profile["therapistID"] = therapistId;
  store.saveGameData(profile);
  const std::string token = LiveBackend::unique("token");
  // For therapist 804217 the two expected channels are "therapist804217" and
  // "therapist804217android", the second ending in the device type given to the fixture's Device.
  const std::string plain = "therapist" + std::to_string(therapistId);

  installation.createInstallation(token);
  ASSERT_TRUE(profileGains("installationID"));
  const std::string installationId = store.loadGameData()["installationID"];
  auto found = live.await([&](auto cb) { client.getInstallation(installationId, cb); });
  ASSERT_TRUE(found.ok()) << found.error.value_or("");
  EXPECT_EQ((*found.response)["deviceToken"], token);
  EXPECT_EQ((*found.response)["channels"], json({plain, plain + "android"}));

  installation.createInstallLog();
  ASSERT_TRUE(profileGains("logID"));
  const std::string logId = store.loadGameData()["logID"];
  auto logs = live.await([&](auto cb) {
    client.getObjects("InstallLog", {{"where", {{"therapistID", therapistId}}}}, cb);
  });
  // The query is by therapist id, so a second log written for this one would show up here.
  ASSERT_EQ(logs.resultList().size(), 1u);
  EXPECT_EQ(logs.resultList()[0]["objectId"], logId);
  EXPECT_EQ(logs.resultList()[0]["deviceToken"], token);

  // The practice removed the log: the next sign-in writes a new one.
  ASSERT_TRUE(live.await([&](auto cb) { client.deleteObject("InstallLog", logId, cb); }).ok());
  installation.createInstallLog();
  // The deleted log's id is passed as other, because that id left in the profile would otherwise
  // end the wait at once.
  ASSERT_TRUE(profileGains("logID", logId));
  const std::string newLogId = store.loadGameData()["logID"];
  auto renewed = live.await([&](auto cb) { client.getObject("InstallLog", newLogId, cb); });
  ASSERT_TRUE(renewed.ok()) << renewed.error.value_or("");
  EXPECT_EQ((*renewed.response)["channels"], json({plain, plain + "android"}));
}

}  // namespace
}  // namespace qmv::backend
