/*
 * Signs a therapist or a parent in through scripted backend answers, then sends the app to the
 * background and back, or delivers a push, and checks which scene shows and whether the busy
 * indicator has ended. Control alternates between answering requests and settle(), which lets the
 * follow-up requests and timers run. The order of the answers is part of what is tested, so a test
 * serves a chosen request first and settles afterwards.
 */
#include <gtest/gtest.h>

#include "app/scene_names.h"
#include "engine/activity_indicator.h"
#include "engine/events.h"
#include "engine/given_location.h"
#include "menu_sign_in_fixture.h"

namespace qmv::scenes::testing {
namespace {

using qmv::testing::Match;

const std::string kLucia =
    "<tid>12</tid><firstName>Lucía</firstName><lastName>Ramírez</lastName>"
    "<username>lucia</username><passwd>demo1234</passwd><active>1</active>";

engine::Notification push(const std::string& alert) {
  engine::Notification n;
  n.alert = alert;
  return n;
}

// The re-check that runs on every return to the foreground, and the push that opens the list.
class ResumeRecheck : public MenuSignIn {
 protected:
  // The parent list is answered first and is empty, so the account has to come from the therapist
  // record. A failed ASSERT here leaves this helper, not the test that called it.
  void signInAsLucia() {
    startWith({});
    logIn("lucia", "demo1234");
    answer(kParentList, "{}");
    answer(kTherapist, therapistRecord(kLucia));
    settle();
    ASSERT_EQ(scene(), app::scene::kMessages);
  }
  void signInAsAna() {
    startWith({});
    logIn("ana.pena", "demo1234");
    answer(kParentList, parentList({parentEntry("ana.pena", 1001, 501, "demo1234")}));
    settle();
    ASSERT_EQ(scene(), app::scene::kMessages);
  }
  // Lets every backend answer and every timer of the moment run.
  void settle() {
    // An answer can start a timer and a timer can send a new request, so one pass is not enough.
    // Five rounds of 1500 move the clock on by 7500 in all.
    for (int i = 0; i < 5; ++i) {
      backend().serve();
      advance(1500);
    }
  }
  void backgroundAndBack() {
    platform().events().emitSystem(engine::SystemEvent::Suspend);
    platform().events().emitSystem(engine::SystemEvent::Resume);
  }
  bool busy() const { return platform().activity().isOn(); }
};

TEST_F(ResumeRecheck, ATherapistWhoseUnreadAnswerComesFirstSeesTheBusyIndicatorEnd) {
  signInAsLucia();
  backgroundAndBack();
  ASSERT_TRUE(busy());
  backend().serve(Match::on("Message"));  // the unread answer, before the directory's
  // This list holds ana.pena alone, so lucia is still found through the therapist answer that
  // follows.
  answer(kParentList, parentList({parentEntry("ana.pena", 1001, 501, "demo1234")}));
  answer(kTherapist, therapistRecord(kLucia));
  settle();
  EXPECT_EQ(scene(), app::scene::kMessages);
  EXPECT_FALSE(busy()) << "every touch would be swallowed";
}

TEST_F(ResumeRecheck, NeverLeavesTheScreenTheUserIsOn) {
  for (const char* screen : {app::scene::kBubbleMessages, app::scene::kSignature}) {
    SCOPED_TRACE(screen);
    signInAsAna();
    // A phone with a fix: the signature screen waits for the user, not for a position.
    platform().setLocation(std::make_unique<engine::GivenLocation>(
        platform().loop(), engine::LocationReport{29.42, -98.49, std::nullopt, std::nullopt}));
    platform().scenes().gotoScene(screen, {engine::SceneEffect::None, 0});
    settle();
    backgroundAndBack();
    answer(kParentList, parentList({parentEntry("ana.pena", 1001, 501, "demo1234")}));
    settle();
    EXPECT_EQ(scene(), screen) << "a half-typed text or a half-drawn signature stays";
    EXPECT_FALSE(busy());
  }
}

TEST_F(ResumeRecheck, PleaseConfirmTherapyOpensTheListOnlyOnceSomebodySignedInOnThisRun) {
  // The stored profile already names a parent and a patient, but nobody has logged in yet, so the
  // push must leave the menu showing.
  startWith({{"username", "ana.pena"}, {"parentID", 501}, {"pids", {1001}}});
  platform().events().emitNotification(push("Please confirm therapy"));
  settle();
  EXPECT_EQ(scene(), app::scene::kMenu) << "the password is not skipped";

  logIn("ana.pena", "demo1234");
  answer(kParentList, parentList({parentEntry("ana.pena", 1001, 501, "demo1234")}));
  settle();
  ASSERT_EQ(scene(), app::scene::kMessages);
  // Moves off the list first, so that arriving there again can be credited to the push.
  platform().scenes().gotoScene(app::scene::kBubbleMessages, {engine::SceneEffect::None, 0});
  settle();
  platform().events().emitNotification(push("Please confirm therapy"));
  settle();
  EXPECT_EQ(scene(), app::scene::kMessages);
}

}  // namespace
}  // namespace qmv::scenes::testing
