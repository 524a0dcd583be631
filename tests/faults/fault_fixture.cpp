/*
 * Starts one devserver instance for the test binary and gives each FaultTest its own backend
 * connection and scripted directory on top of it. The environment starts the instance before the
 * first test and stops it after the last, and TearDown starts it again between tests. The helpers
 * prove recovery from end to end: each sends something with a fresh text and waits until the
 * phone, and for messages also the backend, shows that very text.
 */
#include "faults/fault_fixture.h"

#include <fstream>

#include "support/live_records.h"
#include "support/signature_driver.h"

namespace qmv::testing {

namespace {

constexpr int kFirstPort = 28190;
// The scripted directory's port: the instance's backend reads the directory through it.
constexpr int kDirectoryPort = kFirstPort + 4;

class FaultDevserverEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(faultDevserver().startFresh()) << "the fault tests' devserver did not start";
  }
  void TearDown() override { EXPECT_TRUE(faultDevserver().stop()); }
};

// Registering in an initializer runs before main, and so before RUN_ALL_TESTS, which is when
// GoogleTest needs to know its environments. GoogleTest owns the object and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new FaultDevserverEnvironment);

}  // namespace

OwnDevserver& faultDevserver() {
  // The directory port, 28190 + 4 = 28194, is set before anyone gets the instance, so startFresh
  // cannot run without it. The FaultTest constructor must give ScriptedDirectory the same port.
  static OwnDevserver instance = [] {
    OwnDevserver made("devserver-faults", kFirstPort);
    made.readDirectoryAt(kDirectoryPort);
    return made;
  }();
  return instance;
}

FaultTest::FaultTest()
    : live(faultDevserver().appSettings(), faultDevserver().masterKey()),
      directory(faultDevserver().directoryUrl(), kDirectoryPort) {}

// GoogleTest calls this even when an ASSERT ended the body early, so the next test does not depend
// on this one reaching its own restart.
void FaultTest::TearDown() { EXPECT_TRUE(faultDevserver().start()); }

core::Settings FaultTest::phoneSettings() const { return live.settings; }

::testing::AssertionResult FaultTest::profileIsValid(E2EPhone& phone, const std::string& username) {
  // Parsing without exceptions turns a missing, empty or half-written file into a value that is no
  // object, which the next check reports.
  std::ifstream file(phone.app().device().documentsDir / "gameData.txt");
  const nlohmann::json profile = nlohmann::json::parse(file, nullptr, false);
  if (!profile.is_object()) return ::testing::AssertionFailure() << "the profile is no JSON object";
  if (profile.value("username", "") != username) {
    return ::testing::AssertionFailure() << "the profile names " << profile.value("username", "");
  }
  return ::testing::AssertionSuccess();
}

bool FaultTest::busyEnds(E2EPhone& phone) {
  return live.waitUntil([&] { return !phone.platform().activity().isOn(); });
}

const engine::OpenAlert* FaultTest::openAlert(E2EPhone& phone, const std::string& title) {
  // One static copy serves all phones: the returned pointer stays valid, but the next match
  // overwrites what it points to.
  static engine::OpenAlert shown;
  for (const auto& alert : phone.platform().alerts().open()) {
    if (alert.title == title) {
      shown = alert;
      return &shown;
    }
  }
  return nullptr;
}

::testing::AssertionResult FaultTest::hearsPushOn(E2EPhone& phone, const std::string& channel) {
  // A fresh text per call keeps hasHeard from matching an earlier push when a test calls this
  // twice on one phone.
  const std::string alert = LiveBackend::unique("Back again ");
  // The push goes out again until the backend takes it: right after a restart Parse Server may
  // still be opening its database.
  const bool sent = live.waitUntil([&] {
    return live
        .await([&](auto cb) {
          live.client().sendPush({{"where", {{"channels", channel}}}, {"data", {{"alert", alert}}}},
                                 cb);
        })
        .ok();
  });
  if (!sent) return ::testing::AssertionFailure() << "the backend took no push";
  if (!live.waitUntil([&] { return phone.hasHeard(alert); }, kPushBound)) {
    return ::testing::AssertionFailure() << "no push on " << channel << " reached the phone";
  }
  // The list shows what it hears in an alert as it hears it; the person reads it and closes it.
  for (const auto& open : phone.platform().alerts().open()) {
    if (open.message == alert) phone.platform().alerts().press(open.id, 0);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult FaultTest::sendsAndIsDelivered(E2EPhone& parent, long long therapist) {
  const std::string text = LiveBackend::unique("Works again ");
  // A phone already in BubbleMessages stays there, so the caller must have opened this therapist's
  // conversation.
  if (parent.platform().scenes().currentScene() != "BubbleMessages" &&
      !parent.openConversation(scenes::ListEntry::Type::Therapist, therapist)) {
    return ::testing::AssertionFailure()
           << "the conversation did not open from " << parent.platform().scenes().currentScene();
  }
  if (!parent.send(text)) return ::testing::AssertionFailure() << "the text was not typed";
  const std::string delivered =
      parent.profile().value("langPreference", "") == "spanish" ? "Entregado" : "Delivered";
  if (!live.waitUntil([&] { return parent.deliveryLineSays(delivered); })) {
    return ::testing::AssertionFailure() << "the text was not delivered";
  }
  // Zero records would mean a lost text, two a resend that was stored twice.
  if (liveRecords(live, "Message", {{"text", text}}).size() != 1) {
    return ::testing::AssertionFailure() << "the text is not stored once";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace qmv::testing
