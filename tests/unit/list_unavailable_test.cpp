/*
 * Runs the whole Messages scene for a parent while its requests fail, and checks what the user is
 * told and when the list is built again. ListPhone opens the scene and then fails or answers the
 * same four requests: offices, patient file, directory and unread messages. A failed build leaves
 * one alert and two fixed rows; a resume, a push or the alert's second button starts another
 * build. A build that was answered, even with nothing in it, is not repeated on resume.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/table_view.h"
#include "messages_test_phone.h"
#include "register_scenes.h"
#include "scenes/messages/messages_scene.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::Match;

const Match kOffices = Match::query("TherapistFile", {{"office", 1}});
const Match kPatient = Match::query("PatientFile", {{"ID", 1001}});
const Match kUnread = Match::query("Message", {{"read", false}});

// Therapist 12 is the one that backendBack puts in the patient's file, so a successful build has
// exactly one row between the header and the signature row.
const char* const kTherapists =
    "<therapists><therapist><tid>12</tid><firstName>Lucía</firstName><lastName>Ramírez</lastName>"
    "<active>1</active></therapist></therapists>";

// A parent's phone whose list is built while the backend and the directory do not answer.
struct ListPhone {
  // The scenes must be registered and the profile set before gotoScene, because opening the scene
  // starts the build from that profile.
  void openParentList(const std::string& lang = "english") {
    registerScenes(*phone.app);
    phone.setProfile({{"parentID", 501},
                      {"pids", {1001}},
                      {"langPreference", lang},
                      {"name", "Ana Peña"},
                      {"firstOpen", true}});
    phone.platform->scenes().gotoScene("Messages", {engine::SceneEffect::None, 0});
    phone.run();
  }
  void backendDown() {
    phone.fail(kOffices);
    phone.fail(kPatient);
    phone.fail(qmv::testing::MessagesTestPhone::therapistList());
    phone.fail(kUnread);
  }
  void backendBack() {
    phone.answerResults(kOffices, json::array());
    phone.answerResults(kPatient, json::array({{{"ID", 1001}, {"ptTID1", 12}}}));
    phone.answerTherapistList(kTherapists);
    phone.answerResults(kUnread, json::array({{{"objectId", "m1"}, {"senderID", 12}}}));
  }
  // Call this after openParentList: the cast result is dereferenced without a check, so the scene
  // has to be loaded.
  MessagesScene& screen() {
    return *dynamic_cast<MessagesScene*>(phone.platform->scenes().loadedScene("Messages"));
  }
  // Looks for the title in each language form, so a test need not know the language. Null means
  // that no such alert is open.
  const engine::OpenAlert* unloadedAlert() {
    for (const char* title :
         {"List not loaded", "Lista no cargada", "List not loaded/Lista no cargada"}) {
      if (const auto* alert = phone.alertTitled(title)) return alert;
    }
    return nullptr;
  }

  qmv::testing::MessagesTestPhone phone;
};

// Inheriting ListPhone gives the TEST_F bodies one phone each; the table-driven tests below create
// a new ListPhone per case instead.
class ListUnavailableTest : public ::testing::Test, protected ListPhone {};

TEST(ListUnavailable, UserIsToldInTheLanguageForm) {
  const struct {
    const char* lang;
    const char* title;
    std::vector<std::string> buttons;
    const char* messageStart;
  } cases[] = {
      {"english", "List not loaded", {"OK", "Retry"}, "Your conversations could not be loaded."},
      {"spanish", "Lista no cargada", {"OK", "Reintentar"}, "No se pudieron cargar"},
      {"", "List not loaded/Lista no cargada", {"OK", "Retry/Reintentar"}, "Your conversations"},
  };
  for (const auto& c : cases) {
    ListPhone fresh;
    fresh.openParentList(c.lang);
    fresh.backendDown();
    const auto* alert = fresh.phone.alertTitled(c.title);
    ASSERT_NE(alert, nullptr) << c.lang;
    EXPECT_EQ(alert->buttons, c.buttons);
    // rfind with position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(alert->message.rfind(c.messageStart, 0), 0u) << alert->message;
    // Four requests failed, but the user gets one alert.
    EXPECT_EQ(fresh.phone.alerts().size(), 1u);
    EXPECT_FALSE(fresh.phone.platform->activity().isOn());
  }
}

TEST(ListUnavailable, ListIsBuiltAgainOnResumePushAndRetry) {
  const struct {
    const char* name;
    std::function<void(ListPhone&)> trigger;
  } triggers[] = {
      {"resume",
       [](ListPhone& t) {
         t.phone.platform->events().emitSystem(engine::SystemEvent::Suspend);
         t.phone.platform->events().emitSystem(engine::SystemEvent::Resume);
       }},
      {"push",
       [](ListPhone& t) {
         t.phone.platform->events().emitNotification(
             {engine::Notification::Kind::Remote, "", "Lucía sent you a message"});
       }},
      {"retry", [](ListPhone& t) { t.phone.platform->alerts().press(t.unloadedAlert()->id, 1); }},
  };
  for (const auto& t : triggers) {
    ListPhone fresh;
    fresh.openParentList();
    fresh.backendDown();
    ASSERT_NE(fresh.unloadedAlert(), nullptr) << t.name;
    ASSERT_EQ(fresh.screen().allObjects().size(), 2u);  // the header and the signature row
    t.trigger(fresh);
    fresh.phone.run();
    fresh.backendBack();
    fresh.phone.run();
    const auto& rows = fresh.screen().allObjects();
    ASSERT_EQ(rows.size(), 3u) << t.name;
    EXPECT_EQ(rows[1].name, "Lucía Ramírez");
    EXPECT_EQ(fresh.screen().table()->numRows(), 3u);
    EXPECT_EQ(fresh.screen().allUnreadMsgs().size(), 1u);
    // On resume and push nobody presses a button, so the successful build itself has to take the
    // alert away.
    EXPECT_EQ(fresh.unloadedAlert(), nullptr) << t.name;
    EXPECT_FALSE(fresh.phone.platform->activity().isOn());
    // Built as it should be, the list stays: the next resume only counts the unread messages.
    fresh.phone.platform->events().emitSystem(engine::SystemEvent::Resume);
    fresh.phone.run();
    EXPECT_FALSE(fresh.phone.hasPending(kOffices)) << t.name;
  }
}

TEST_F(ListUnavailableTest, StillDownTellsOnceMoreWithoutAPileOfAlerts) {
  openParentList();
  backendDown();
  phone.platform->events().emitSystem(engine::SystemEvent::Resume);
  phone.run();
  backendDown();
  EXPECT_EQ(phone.alerts().size(), 1u);
  ASSERT_NE(unloadedAlert(), nullptr);
  // Two office queries prove that the resume did try again, so the single alert above is not just
  // the first one left over from a build that never repeated.
  EXPECT_EQ(phone.countSent(kOffices), 2u);
}

// The rows would be the same as after a failure; what differs is that the answers arrived. Hence
// no alert, and the resume sends no second office query.
TEST_F(ListUnavailableTest, AnAnsweredEmptyListSaysNothing) {
  openParentList();
  phone.answerResults(kOffices, json::array());
  phone.answerResults(kPatient, json::array());
  phone.answerTherapistList("<therapists></therapists>");
  phone.answerResults(kUnread, json::array());
  EXPECT_TRUE(phone.alerts().empty());
  phone.platform->events().emitSystem(engine::SystemEvent::Resume);
  phone.run();
  EXPECT_EQ(phone.countSent(kOffices), 1u);
}

}  // namespace
}  // namespace qmv::scenes
