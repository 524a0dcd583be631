// The other services a phone leans on fail under it: PostgreSQL stops behind Parse Server, the push
// gateway restarts, and the practice directory answers slowly, with a server error, with a body
// cut off or with something that is not XML. The phone says what did not happen, ends its busy
// indicator, keeps its profile whole and works again once the service is back.
#include <gtest/gtest.h>

#include "faults/fault_fixture.h"
#include "support/live_records.h"
#include "support/signature_driver.h"
#include "unit/menu_screen_driver.h"

namespace qmv::testing {
namespace {

using scenes::ListEntry;
using Fault = ScriptedDirectory::Fault;

constexpr long long kTherapist = 12;

TEST_F(FaultTest, ATextSentWhileTheDatabaseIsDownWaitsAndGoesOnceItIsBack) {
  E2EPhone ana(live, "database-send", phoneSettings());
  ASSERT_TRUE(ana.start());
  ASSERT_TRUE(ana.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(ana.closeAlert("Welcome!"));
  ASSERT_TRUE(ana.openConversation(ListEntry::Type::Therapist, kTherapist));
  const std::string text = LiveBackend::unique("While the database is down ");

  ASSERT_TRUE(faultDevserver().stopDatabase());
  ASSERT_TRUE(ana.send(text));
  ASSERT_TRUE(live.waitUntil([&] { return ana.deliveryLineSays("Waiting to send"); }))
      << "a text the backend could not store is shown as delivered";
  EXPECT_TRUE(busyEnds(ana));
  ASSERT_TRUE(ana.backToList());
  EXPECT_TRUE(ana.rowOf(ListEntry::Type::Therapist, kTherapist).has_value());
  EXPECT_TRUE(profileIsValid(ana, "ana.pena"));

  ASSERT_TRUE(faultDevserver().startDatabase());
  ASSERT_TRUE(ana.openConversation(ListEntry::Type::Therapist, kTherapist));
  // The new text goes behind the one that waited.
  EXPECT_TRUE(sendsAndIsDelivered(ana, kTherapist));
  EXPECT_EQ(liveRecords(live, "Message", {{"text", text}}).size(), 1u) << "stored once";
  EXPECT_TRUE(hearsPushOn(ana, "parent501"));
}

TEST_F(FaultTest, PushesReachThePhoneAgainOnceTheGatewayIsBackWithoutARestartOfTheApp) {
  E2EPhone lucia(live, "gateway-therapist", phoneSettings());
  ASSERT_TRUE(lucia.start());
  ASSERT_TRUE(lucia.signIn("lucia", "demo1234"));
  ASSERT_TRUE(hearsPushOn(lucia, "therapist12"));

  ASSERT_TRUE(faultDevserver().killServer());
  ASSERT_TRUE(faultDevserver().start());
  // The first push after the restart, sent before the phone has polled the new gateway.
  EXPECT_TRUE(hearsPushOn(lucia, "therapist12"));
  EXPECT_TRUE(hearsPushOn(lucia, "therapist12"));
  EXPECT_TRUE(profileIsValid(lucia, "lucia"));
}

// A fresh phone signs in while the directory misbehaves, then again once it behaves.
struct DirectoryCase {
  const char* name;
  Fault fault;
  int delayMs;
  bool signsIn;  // the fault still lets the sign-in through
};

class DirectoryFault : public FaultTest, public ::testing::WithParamInterface<DirectoryCase> {
 protected:
  static constexpr int kTimeoutMs = 4000;
  core::Settings impatientPhone() const {
    core::Settings settings = phoneSettings();
    settings.networkTimeoutMs = kTimeoutMs;
    return settings;
  }
};

TEST_P(DirectoryFault, SignInSaysTheDirectoryFailedAndWorksOnceItIsBack) {
  const DirectoryCase& fault = GetParam();
  E2EPhone ana(live, std::string("directory-") + fault.name, impatientPhone());
  ASSERT_TRUE(ana.start());
  const scenes::testing::MenuScreenDriver login(ana.platform().stage());

  directory.setFault(fault.fault, fault.delayMs);
  login.logIn("ana.pena", "demo1234");
  if (fault.signsIn) {
    ASSERT_TRUE(live.waitUntil([&] {
      return ana.platform().scenes().currentScene() == "Messages";
    })) << "an answer within the time-out did not sign in";
  } else {
    ASSERT_TRUE(
        live.waitUntil([&] { return !ana.platform().activity().isOn(); }, std::chrono::seconds(30)))
        << "the busy indicator stays on";
    EXPECT_EQ(login.errorLine(), "ERROR:\nlogin failed - network error");
    EXPECT_EQ(ana.platform().scenes().currentScene(), "menu");
    directory.setFault(Fault::None);
    login.logIn("ana.pena", "demo1234");
    ASSERT_TRUE(
        live.waitUntil([&] { return ana.platform().scenes().currentScene() == "Messages"; }));
  }
  EXPECT_TRUE(profileIsValid(ana, "ana.pena"));
  EXPECT_EQ(ana.profile().value("parentID", 0), 501);
  ASSERT_TRUE(ana.leaveBroadcasts());
  ASSERT_TRUE(ana.closeAlert("Welcome!"));
  EXPECT_TRUE(sendsAndIsDelivered(ana, kTherapist));
  EXPECT_TRUE(hearsPushOn(ana, "parent501"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DirectoryFault,
    ::testing::Values(DirectoryCase{"PastTheTimeOut", Fault::Slow, 6000, false},
                      DirectoryCase{"JustUnderTheTimeOut", Fault::Slow, 3000, true},
                      DirectoryCase{"ServerError", Fault::ServerError, 0, false},
                      DirectoryCase{"CutOff", Fault::CutOff, 0, false},
                      DirectoryCase{"NotXml", Fault::NotXml, 0, false}),
    [](const ::testing::TestParamInfo<DirectoryCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qmv::testing
