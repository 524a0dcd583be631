// Parse Server crashes in the middle of what a parent, a therapist or the office is doing, and
// comes back: the phone tells exactly what was not saved, its busy indicator ends, its profile
// stays whole, and once the backend is back the same phone sends, lists and hears pushes again
// without a restart.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "backend/message_record.h"
#include "core/local_date.h"
#include "core/record_fields.h"
#include "engine/given_location.h"
#include "faults/fault_fixture.h"
#include "scenes/messages/group_panel.h"
#include "scenes/signature/signature_scene.h"
#include "support/answer_finger.h"
#include "support/live_records.h"
#include "support/signature_driver.h"
#include "unit/menu_screen_driver.h"

namespace qmv::testing {
namespace {

using nlohmann::json;
using scenes::ListEntry;

// Kills Parse Server at a chosen step of a phone's work, then starts it again and checks that the
// same work gets through. Each test first brings the phone to that step while the backend still
// answers, so the failure belongs to the step under test and not to an earlier load. After the
// kill it waits for the phone's notice and checks the busy indicator and the stored profile; after
// the restart it repeats or resumes the action. The server process is shared, so a test that kills
// it must start it again before it reads any records.
constexpr long long kTherapist = 12;
constexpr long long kAna = 501;
// Sends the survey question below; on the parent's list it is a row of type Therapist.
constexpr long long kOffice = 156;

// Adds to the fault fixture the walk to an open conversation. It returns an AssertionResult, so
// the caller's ASSERT_TRUE stops the test and names the step that failed.
class BackendCrash : public FaultTest {
 protected:
  // Ana, signed in, in her conversation with Lucía; the language button 0 is English, 1 Spanish.
  ::testing::AssertionResult anaInHerConversation(E2EPhone& ana, int language) {
    // The steps run in this order because each needs the one before it, and the first failure ends
    // the walk. The alert is titled "Welcome!" also when the phone was started in Spanish.
    if (!ana.start(language)) return ::testing::AssertionFailure() << "no start";
    if (!ana.signIn("ana.pena", "demo1234")) return ::testing::AssertionFailure() << "no sign-in";
    if (!ana.closeAlert("Welcome!")) return ::testing::AssertionFailure() << "no welcome";
    if (!ana.openConversation(ListEntry::Type::Therapist, kTherapist)) {
      return ::testing::AssertionFailure() << "no conversation with Lucía";
    }
    return ::testing::AssertionSuccess();
  }
};

// Send is pressed once. The delivery line must go from waiting to delivered without another press,
// and its texts are Spanish because the phone is started with language 1.
TEST_F(BackendCrash, ATextSentWhileParseServerIsDownWaitsAndGoesOnceByItselfWhenItIsBack) {
  E2EPhone ana(live, "crash-send", phoneSettings());
  ASSERT_TRUE(anaInHerConversation(ana, 1));
  const std::string text = LiveBackend::unique("Mientras no hay servidor ");

  // Down before the text is sent, so the first attempt is sure to fail.
  ASSERT_TRUE(faultDevserver().killServer());
  ASSERT_TRUE(ana.send(text));
  ASSERT_TRUE(live.waitUntil([&] { return ana.deliveryLineSays("Esperando para enviar"); }));
  EXPECT_TRUE(busyEnds(ana));
  EXPECT_TRUE(profileIsValid(ana, "ana.pena"));

  ASSERT_TRUE(faultDevserver().start());
  // A return to the foreground sends what waits at once, whatever pause the outbox is in.
  ana.platform().events().emitSystem(engine::SystemEvent::Suspend);
  ana.platform().events().emitSystem(engine::SystemEvent::Resume);
  ASSERT_TRUE(live.waitUntil([&] { return ana.deliveryLineSays("Entregado"); }));
  // The delivery line alone would not show a text stored twice by repeated attempts; the count
  // does.
  EXPECT_EQ(liveRecords(live, "Message", {{"text", text}}).size(), 1u);
  // A new message and a push on Ana's own channel show that both directions work again, not just
  // the text that waited.
  EXPECT_TRUE(sendsAndIsDelivered(ana, kTherapist));
  EXPECT_TRUE(hearsPushOn(ana, "parent501"));
}

// Signs twice on one phone: the first time the server dies just before OK, the second time it
// answers and exactly one more record must appear.
TEST_F(BackendCrash, ASignatureSavedWhileParseServerIsDownAsksToSignAgainAndIsStoredThen) {
  E2EPhone ana(live, "crash-signature", phoneSettings());
  engine::LocationReport here;
  here.latitude = 41.878113;
  here.longitude = -87.629799;
  // Set before the phone starts, so the signature screen gets a known position whatever machine
  // runs the test.
  ana.platform().setLocation(std::make_unique<engine::GivenLocation>(ana.platform().loop(), here));
  ASSERT_TRUE(ana.start());
  ASSERT_TRUE(ana.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(ana.closeAlert("Welcome!"));
  engine::Platform& phone = ana.platform();
  SignatureDriver finger(phone.stage());
  // The screen is opened and signed while the backend answers; `beforeOk` runs just before OK.
  const auto signAndSave = [&](const std::function<bool()>& beforeOk) {
    if (!ana.openSignature()) return false;
    if (!live.waitUntil([&] { return !phone.scenes().changing() && !phone.activity().isOn(); })) {
      return false;
    }
    // The cast is unchecked and relies on the signature scene being loaded, which is why the wait
    // for the end of the scene change comes first. The scene is looked up on each call because the
    // second signing opens the screen again.
    auto& screen = *static_cast<scenes::SignatureScene*>(phone.scenes().loadedScene("signature"));
    finger.sign(screen);
    // The plan is asked for only on some screens; where it is, the first one is chosen.
    if (screen.hasPlan()) finger.choose(screen, 0);
    if (!beforeOk()) return false;
    finger.pressOk(screen);
    return true;
  };
  // Narrows the count to this phone's signatures, so those from other devices do not disturb it.
  const json mine{{"deviceID", ana.app().device().deviceId}};

  // Killed before OK, so that the saving meets a backend that is down however fast it goes.
  ASSERT_TRUE(signAndSave([&] { return faultDevserver().killServer(); }));
  // The alert is looked up afresh on each poll and may be null until it opens, so the pointer is
  // tested before its message.
  const auto askedToSignAgain = [&] {
    const auto* error = openAlert(ana, "ERROR");
    return error && error->message == "Please sign again";
  };
  ASSERT_TRUE(live.waitUntil(askedToSignAgain)) << "the parent is not told";
  EXPECT_EQ(openAlert(ana, "Saving"), nullptr) << "the saving notice stays up";
  EXPECT_TRUE(busyEnds(ana));
  EXPECT_TRUE(profileIsValid(ana, "ana.pena"));

  ASSERT_TRUE(faultDevserver().start());
  ASSERT_TRUE(ana.closeAlert("ERROR"));
  // The second signing starts from the list, so the phone has to be back there first.
  ASSERT_TRUE(live.waitUntil([&] { return phone.scenes().currentScene() == "Messages"; }));
  // Counted after the restart, since the query needs the backend, and before the second signing.
  // The check below is then for one more than this, for example 1 after 0, whatever the failed
  // attempt left.
  const std::size_t before = liveRecords(live, "Covid19Sig", mine).size();
  ASSERT_TRUE(signAndSave([] { return true; }));
  // The size is compared first, so back() is reached only with at least one record. A record
  // without imgFile keeps the wait going, as the image is part of what must arrive.
  ASSERT_TRUE(live.waitUntil([&] {
    const auto stored = liveRecords(live, "Covid19Sig", mine);
    return stored.size() == before + 1 && stored.back().contains("imgFile");
  })) << "the signature given again is not stored with its image";
  EXPECT_TRUE(hearsPushOn(ana, "parent501"));
}

// The directory is read through the backend, so a first sign-in while Parse Server is down is a
// sign-in without a directory: the parent is told, and the next Log In once it is back lets her
// in, lists her therapists and registers the device.
TEST_F(BackendCrash, ASignInWhileParseServerIsDownSaysSoAndListsAndRegistersOnceItIsBack) {
  E2EPhone ana(live, "crash-sign-in", phoneSettings());
  ASSERT_TRUE(ana.start());
  // The login form is driven directly because this attempt is meant to fail, while ana.signIn
  // reports whether a sign-in went through.
  const scenes::testing::MenuScreenDriver login(ana.platform().stage());

  ASSERT_TRUE(faultDevserver().killServer());
  login.logIn("ana.pena", "demo1234");
  ASSERT_TRUE(busyEnds(ana)) << "the busy indicator stays on";
  EXPECT_EQ(login.errorLine(), "ERROR:\nlogin failed - network error");
  EXPECT_EQ(ana.platform().scenes().currentScene(), "menu");

  ASSERT_TRUE(faultDevserver().start());
  ASSERT_TRUE(ana.signIn("ana.pena", "demo1234"));
  // The row alone is not enough: the phone may still be loading the rest, so the busy indicator
  // must be off as well.
  ASSERT_TRUE(live.waitUntil([&] {
    return ana.rowOf(ListEntry::Type::Therapist, kTherapist).has_value() &&
           !ana.platform().activity().isOn();
  })) << "the list is not built once the backend is back";
  EXPECT_TRUE(profileIsValid(ana, "ana.pena"));
  ASSERT_TRUE(live.waitUntil(
      [&] {
        // The device was registered at start, before the kill, so the sign-in must update that
        // installation and not add a second. Two channels are expected, the plain one and the
        // platform's form; a record without channels counts as 0 and the wait goes on.
        const auto device =
            liveRecords(live, "Installation", {{"deviceToken", ana.app().lifecycle().pushToken()}});
        return device.size() == 1 && device[0].value("channels", json::array()).size() == 2;
      },
      std::chrono::seconds(60)))
      << "the installation never got the parent's channels";
  EXPECT_TRUE(hearsPushOn(ana, "parent501"));
  // The log's id reaches the profile only some time after the sign-in, so it is polled with a
  // limit of its own.
  EXPECT_TRUE(live.waitUntil([&] { return !ana.profile().value("logID", "").empty(); },
                             std::chrono::seconds(60)))
      << "no install log";
  ASSERT_TRUE(ana.closeAlert("Welcome!"));
  EXPECT_TRUE(sendsAndIsDelivered(ana, kTherapist));
}

TEST_F(BackendCrash, AReturningTherapistsListBuiltWhileParseServerIsDownIsBuiltOnRetry) {
  {
    // The block destroys this phone before the next one with the same name is built. The second
    // one then starts from the sign-in that this one left, which makes Lucía a returning user.
    E2EPhone first(live, "crash-list", phoneSettings());
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.signIn("lucia", "demo1234"));
  }
  E2EPhone lucia(live, "crash-list", phoneSettings());
  ASSERT_TRUE(lucia.startSignedIn());
  ASSERT_TRUE(faultDevserver().killServer());
  // Unlike the first sign-in above, which stays on the menu with an error line, this one gets as
  // far as the list, and it is the list that fails.
  scenes::testing::MenuScreenDriver(lucia.platform().stage()).logIn("lucia", "demo1234");
  ASSERT_TRUE(live.waitUntil([&] { return openAlert(lucia, "List not loaded") != nullptr; }))
      << "the therapist is not told that her list could not be loaded";
  EXPECT_TRUE(busyEnds(lucia));
  EXPECT_TRUE(profileIsValid(lucia, "lucia"));

  ASSERT_TRUE(faultDevserver().start());
  lucia.platform().alerts().press(openAlert(lucia, "List not loaded")->id, 1);  // "Retry"
  ASSERT_TRUE(live.waitUntil([&] {
    return lucia.rowOf(ListEntry::Type::Parent, kAna).has_value() &&
           !lucia.platform().activity().isOn();
  })) << "the list is not built again";
  EXPECT_TRUE(hearsPushOn(lucia, "therapist12"));
  EXPECT_TRUE(lucia.openConversation(ListEntry::Type::Parent, kAna));
}

TEST_F(BackendCrash, ASurveyAnswerGivenWhileParseServerIsDownIsToBeGivenAgain) {
  const std::string question = LiveBackend::unique("Would you recommend us?");
  const std::int64_t now = live.loop().now();
  // The question is stored directly, before the phone starts, so it is there when the conversation
  // opens. Its text wraps the question in a heading and a last line carrying 1001, the same number
  // as pid; the row is later found by the question alone.
  const auto created = live.await([&](auto cb) {
    live.client().createObject(
        "Message",
        {{"parentSenderID", kOffice},
         {"parentReceiverID", kAna},
         {"pid", 1001},
         {"senderName", "Tamsorn Therapy Services"},
         {"dateTime", backend::message::dateTimeText(now)},
         {"MDate", core::localDateTextDaysBefore(now, 8)},
         {"read", false},
         {"text", "Survey Question:\n\n\n\n" + question + "\naddSurveyQuestionPID:1001"},
         {"survey", 1},
         {"questionID", 33}},
        cb);
  });
  ASSERT_TRUE(created.ok());
  // The response is dereferenced only after ok() was asserted. The id lets the last check read
  // this very record.
  const std::string id = core::readText(*created.response, "objectId");
  E2EPhone ana(live, "crash-answer", phoneSettings());
  ASSERT_TRUE(ana.start());
  ASSERT_TRUE(ana.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(ana.closeAlert("Welcome!"));
  ASSERT_TRUE(ana.openConversation(ListEntry::Type::Therapist, kOffice));
  AnswerFinger finger(live, ana);
  // Found while the backend still answers; the same row is used for both taps.
  const auto row = finger.rowOf(question);
  ASSERT_TRUE(row);

  ASSERT_TRUE(faultDevserver().killServer());
  ASSERT_TRUE(finger.tap(*row, "YES"));
  ASSERT_TRUE(live.waitUntil([&] {
    const auto alerts = ana.platform().alerts().open();
    return !alerts.empty() &&
           alerts.front().message == "Your answer was not recorded. Please answer again.";
  }));
  EXPECT_TRUE(busyEnds(ana));
  // All three buttons must be back, otherwise the answer could not be given again.
  EXPECT_EQ(finger.shownButtons(*row), (std::vector<std::string>{"YES", "NO", "N/A"}));
  EXPECT_TRUE(profileIsValid(ana, "ana.pena"));

  ASSERT_TRUE(faultDevserver().start());
  // Closes the notice before the second tap on the row.
  ana.platform().alerts().press(ana.platform().alerts().open().front().id, 0);
  ASSERT_TRUE(finger.tap(*row, "YES"));
  ASSERT_TRUE(live.waitUntil([&] {
    // The answer is marked on the question's own record, so it is looked up by id and its flag is
    // read.
    const auto stored = liveRecords(live, "Message", {{"objectId", id}});
    return stored.size() == 1 && core::readFlag(stored[0], "answered");
  })) << "the answer given again is not stored";
  EXPECT_TRUE(finger.shownButtons(*row).empty());
  EXPECT_TRUE(hearsPushOn(ana, "parent501"));
  ASSERT_TRUE(ana.backToList());
  EXPECT_TRUE(sendsAndIsDelivered(ana, kTherapist));
}

TEST_F(BackendCrash, AGroupMessageSentWhileParseServerIsDownNamesTheMissedAndGoesAgain) {
  const std::string text = LiveBackend::unique("The office is closed on Monday. ");
  E2EPhone office(live, "crash-group", phoneSettings());
  ASSERT_TRUE(office.start());
  ASSERT_TRUE(office.signIn("office", "demo1234"));
  ASSERT_TRUE(live.waitUntil([&] { return office.list().groupPanel() != nullptr; }));
  scenes::GroupPanel& group = *office.list().groupPanel();
  ASSERT_TRUE(live.waitUntil([&] { return !office.platform().activity().isOn(); }));
  ASSERT_TRUE(office.closePromotion());
  office.tap(group.groupButton());
  // The status shows the recipients before the server is killed, so what fails afterwards is the
  // sending and not the loading of the parents.
  ASSERT_TRUE(live.waitUntil([&] { return group.status().text().rfind("To: ", 0) == 0; }));

  ASSERT_TRUE(faultDevserver().killServer());
  ASSERT_TRUE(office.sendGroupMessage(text));
  // One alert sums up the whole group, so it can open only when every parent has been tried; hence
  // the limit of 120 seconds.
  ASSERT_TRUE(live.waitUntil([&] { return openAlert(office, "Group message") != nullptr; },
                             std::chrono::seconds(120)));
  // rfind from position 0 matches only at the start of the text: a message beginning "Sent to 0 of
  // " gives 0, one beginning "Sent to 10 of " gives npos.
  EXPECT_EQ(openAlert(office, "Group message")->message.rfind("Sent to 0 of ", 0), 0u)
      << openAlert(office, "Group message")->message;
  EXPECT_TRUE(busyEnds(office));
  EXPECT_TRUE(profileIsValid(office, "office"));

  ASSERT_TRUE(faultDevserver().start());
  office.platform().alerts().press(openAlert(office, "Group message")->id, 1);  // "Send again"
  ASSERT_TRUE(live.waitUntil(
      [&] {
        // Failure and success share the title "Group message", so the message has to be read to
        // tell them apart. No alert may be open while the sending runs, hence the null test.
        const auto* shown = openAlert(office, "Group message");
        return shown && shown->message.rfind("Sent to all", 0) == 0;
      },
      std::chrono::seconds(120)))
      << "sending again did not reach every parent";
  // The text was not typed again, so finding it stored shows that the second sending reused it.
  EXPECT_FALSE(liveRecords(live, "Message", {{"text", text}}).empty());
  // The office account listens on number 157, not on the 156 that sends the survey question.
  EXPECT_TRUE(hearsPushOn(office, "therapist157"));
}

}  // namespace
}  // namespace qmv::testing
