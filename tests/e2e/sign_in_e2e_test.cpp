// Three people sign in through the real login screen against the local backend, the practice
// directory and the push gateway, each on a fresh phone.
#include <gtest/gtest.h>

#include "support/e2e_phone.h"
#include "support/live_backend.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::E2EPhone;
using qmv::testing::LiveBackend;

class SignInE2E : public ::testing::Test {
 protected:
  SignInE2E() {
    // The gateway's token first, and the installation it creates, so every run takes one road:
    // the sign-in then updates that installation with the user's channels.
    EXPECT_TRUE(phone.start())
        << "the device got no token, no installation or no language question";
  }

  app::App& app() const { return phone.app(); }
  json profile() const { return phone.profile(); }
  static std::string readText(const json& record, const char* field) {
    return record.value(field, std::string());
  }

  void signIn(const std::string& username, const std::string& password) {
    ASSERT_TRUE(phone.signIn(username, password))
        << "no hand-off or install log after signing in as " << username;
  }

  // The calendar refresh that the sign-in started has filled the parent's calendar days.
  bool calendarFilled() {
    return live.waitUntil([&] { return !profile().value("ptCalDays", json::array()).empty(); });
  }

  json backendRecord(const std::string& cls, const std::string& id) {
    const auto found = live.await([&](auto cb) {
      cls == "Installation" ? live.client().getInstallation(id, cb)
                            : live.client().getObject(cls, id, cb);
    });
    EXPECT_TRUE(found.ok()) << cls << " " << id << ": " << found.error.value_or("");
    return found.response.value_or(json::object());
  }

  // The installation holds the user's channels and the gateway's token for this device.
  void expectInstallation(const json& channels) {
    const json installation = backendRecord("Installation", readText(profile(), "installationID"));
    EXPECT_EQ(installation.value("deviceToken", ""), app().lifecycle().pushToken());
    EXPECT_EQ(installation.value("channels", json::array()), channels);
  }

  LiveBackend live;
  E2EPhone phone{live, "phone"};
};

TEST_F(SignInE2E, ParentWithOneChild) {
  signIn("ana.pena", "demo1234");
  const json signedIn = profile();
  EXPECT_EQ(signedIn["username"], "ana.pena");
  EXPECT_EQ(signedIn["parentID"], 501);
  EXPECT_EQ(signedIn["pids"], json({1001}));
  EXPECT_EQ(signedIn["password"], "demo1234");
  EXPECT_FALSE(signedIn["visitor"]);
  // Created at registration before anyone signed in, updated at sign-in: the update puts the
  // platform's form first.
  expectInstallation({"parent501ios", "parent501"});
  const json log = backendRecord("InstallLog", readText(signedIn, "logID"));
  EXPECT_EQ(log.value("parentID", 0), 501);
  EXPECT_EQ(log.value("deviceToken", ""), app().lifecycle().pushToken());
  ASSERT_TRUE(calendarFilled());
  EXPECT_FALSE(profile()["preemptives"].empty());
  EXPECT_FALSE(profile()["holidays"].empty());
}

TEST_F(SignInE2E, TherapistWithASpanishName) {
  signIn("lucia", "demo1234");
  const json signedIn = profile();
  EXPECT_EQ(signedIn["username"], "lucia");
  EXPECT_EQ(signedIn["therapistID"], 12);
  EXPECT_EQ(signedIn["name"], "Lucía");
  EXPECT_EQ(signedIn["parentID"], 0);
  EXPECT_EQ(signedIn["pids"], json::array());
  expectInstallation({"therapist12ios", "therapist12"});
  EXPECT_EQ(backendRecord("InstallLog", readText(signedIn, "logID")).value("therapistID", 0), 12);
}

TEST_F(SignInE2E, VisitorWithTodaysCode) {
  signIn("visit1", "vtr");
  const json signedIn = profile();
  EXPECT_TRUE(signedIn["visitor"]);
  EXPECT_EQ(signedIn["username"], "ana.pena");
  EXPECT_EQ(signedIn["parentID"], 501);
  EXPECT_EQ(signedIn["pids"], json({1001}));
  EXPECT_EQ(signedIn["password"], "") << "a visitor never learns or sets the parent's password";
  // A visitor's device is reachable by no channel.
  expectInstallation(json::array());
  EXPECT_EQ(backendRecord("VisitorInstallLog", readText(signedIn, "logID")).value("parentID", 0),
            501);
  EXPECT_TRUE(calendarFilled());
}

}  // namespace
}  // namespace qmv::scenes
