#include "scenes/settings/settings_scene.h"

#include <gtest/gtest.h>

#include "app/scroll_note.h"
#include "app/update_check.h"
#include "engine/accessibility.h"
#include "engine/display_object.h"
#include "engine/scroll_hint.h"
#include "engine/shapes.h"
#include "engine/stage.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "engine/text_scale.h"
#include "messages_test_phone.h"
#include "register_scenes.h"
#include "support/signature_driver.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::Match;
using Wanted = qmv::testing::MessagesTestPhone::Wanted;

const Wanted kLogout{"POST https://backend.test/1/logout"};

// The element a reader reaches by its name, on the screen shown or its alerts.
engine::DisplayObject* named(const engine::Stage& stage, const std::string& name) {
  std::vector<std::shared_ptr<engine::DisplayObject>> pending =
      engine::accessibleChildren(stage, nullptr);
  while (!pending.empty()) {
    const auto object = pending.back();
    pending.pop_back();
    if (engine::describe(*object).name == name) return object.get();
    const auto children = engine::accessibleChildren(stage, object.get());
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return nullptr;
}

class SettingsSceneTest : public ::testing::Test {
 protected:
  SettingsSceneTest() {
    registerScenes(*phone.app);
    phone.setProfile({{"parentID", 501},
                      {"pids", {1001, 1002}},
                      {"langPreference", "english"},
                      {"username", "ana.pena"},
                      {"password", "demo1234"},
                      {"name", "Ana Peña"},
                      {"installationID", "inst1"},
                      {"deviceToken", "tok1"},
                      {"logID", "log1"}});
    phone.platform->scenes().gotoScene("settings", {engine::SceneEffect::None, 0});
    phone.run();
  }
  SettingsScene& screen() {
    return *dynamic_cast<SettingsScene*>(phone.platform->scenes().loadedScene("settings"));
  }
  // As a reader does: the list scrolled a page at a time until the element shows.
  engine::DisplayObject* reach(const std::string& name) {
    auto* object = named(phone.platform->stage(), name);
    for (int page = 0; object && engine::describe(*object).rect.height <= 0 && page < 8; ++page) {
      engine::performAccessibleAction(screen().table()->view(),
                                      engine::AccessibleAction::ScrollDown);
      object = named(phone.platform->stage(), name);
    }
    EXPECT_NE(object, nullptr) << "nothing named " << name;
    return object;
  }
  bool press(const std::string& name) {
    auto* object = reach(name);
    const bool pressed =
        object && engine::performAccessibleAction(*object, engine::AccessibleAction::Press);
    phone.run();
    return pressed;
  }
  void answerPatients() {
    for (const long long pid : {1001, 1002}) {
      phone.answerResults(Match::query("PatientFile", {{"ID", pid}}),
                          json::array({{{"objectId", "p" + std::to_string(pid)},
                                        {"ID", pid},
                                        {"langPreference", "english"}}}));
    }
  }
  std::size_t patientWrites(const std::string& lang) {
    return phone.countSent(Match::update("PatientFile", "", {{"langPreference", lang}}));
  }

  qmv::testing::MessagesTestPhone phone;
};

TEST_F(SettingsSceneTest, EachLanguageRowWritesTheProfileAndThePatientsAsTheQuestionDoes) {
  // The copy of this run has run already: a choice in the settings copies again.
  phone.app->updateCheck().queryForPatientFiles(1);
  answerPatients();
  ASSERT_EQ(patientWrites("english"), 0u);

  struct Case {
    const char* row;
    const char* stored;
    std::size_t patientsWritten;
    const char* title;  // the screen's own, in the form just chosen
  };
  const std::vector<Case> cases = {
      {"Español", "spanish", 2, "Ajustes"},
      {"English + Español", "both", 0, "Settings/Ajustes"},
      {"English", "english", 0, "Settings"},  // the records held English already
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(press(c.row)) << c.row;
    EXPECT_EQ(phone.profile()["langPreference"], c.stored) << c.row;
    if (phone.hasPending(Match::query("PatientFile"))) answerPatients();
    EXPECT_EQ(patientWrites(c.stored), c.patientsWritten) << c.row;
    const auto* checked = named(phone.platform->stage(), c.row);
    ASSERT_NE(checked, nullptr);
    EXPECT_TRUE(engine::describe(*checked).state.checked) << c.row;
    EXPECT_NE(named(phone.platform->stage(), c.title), nullptr) << c.row;
  }
  // Both forms are the phone's own: no record is told "both", not even by the list's loads.
  phone.app->updateCheck().chooseLanguage(app::kBothLanguages);
  phone.app->updateCheck().saveLangPreferenceOnPtFile(
      backend::patient_file::read({{"objectId", "p1001"}, {"langPreference", "english"}}));
  EXPECT_EQ(patientWrites("both"), 0u);
}

// A size row keeps its step in the profile; every screen is built anew at it, and the settings
// come back with the chosen row, checked, where the finger left it (or as near as the content
// lets it stand, always whole in view).
TEST_F(SettingsSceneTest, ASizeRowKeepsItsStepAndTheScreenComesBackAtItWithTheRowInView) {
  auto& stage = phone.platform->stage();
  const auto rowOf = [&](const std::string& label) {
    const auto* row = named(stage, label);
    EXPECT_NE(row, nullptr) << label;
    return row ? engine::describe(*row) : engine::AccessibleElement{};
  };
  const struct {
    int percent;
    bool samePlace;  // the content lets the row stand where it stood
  } cases[] = {{150, true}, {200, true}, {125, true}, {100, false}};
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.percent) + " %";
    ASSERT_NE(reach(label), nullptr);
    const double pressedAt = rowOf(label).rect.y;
    ASSERT_TRUE(press(label)) << label;
    EXPECT_EQ(phone.profile()["textSize"], c.percent) << label;
    EXPECT_EQ(stage.textSize(), c.percent) << label;
    ASSERT_EQ(phone.platform->scenes().currentScene(), "settings") << label;

    const auto row = rowOf(label);
    EXPECT_TRUE(row.state.checked) << label;
    const engine::TableView& table = *screen().table();
    const engine::Bounds view = table.view().contentBounds();
    EXPECT_GE(row.rect.y, view.y - 0.5) << label << ": whole in view";
    EXPECT_LE(row.rect.y + row.rect.height, view.y + table.height() + 0.5) << label;
    if (c.samePlace) {
      EXPECT_NEAR(row.rect.y, pressedAt, 0.5) << label;
    }

    // The screen's own letters and rows at the size; the size rows each at their own.
    const testing::SignatureDriver texts(stage);
    const double scale = engine::textScaleOf(c.percent);
    ASSERT_NE(texts.findText("English + Español"), nullptr) << label;
    EXPECT_DOUBLE_EQ(texts.findText("English + Español")->style().fontSize, 17 * scale) << label;
    EXPECT_DOUBLE_EQ(texts.findText(label)->style().fontSize, 17 * scale) << label;
    EXPECT_GE(screen().table()->rowHeight(1), 48 * scale - 0.5) << label << ": the English row";
    if (c.percent == 200) {
      EXPECT_GT(table.maxScrollOffset(), 0) << "the rows outgrow the screen";
      EXPECT_EQ(engine::describe(table.view()).description,
                app::scrollNote(core::Language::English))
          << "a reader hears that the rows scroll";
      ASSERT_NE(table.scrollHint(), nullptr);
      EXPECT_TRUE(table.scrollHint()->bar().isVisible()) << "and sees it";
    }
  }
}

TEST_F(SettingsSceneTest, SignOutLeavesTheChannelsThenEndsTheSessionThenForgetsThePerson) {
  phone.app->rest().setSessionToken("r:session1");
  phone.platform->scenes().gotoScene("Messages", {engine::SceneEffect::None, 0});
  phone.platform->scenes().gotoScene("settings", {engine::SceneEffect::None, 0});
  phone.run();
  ASSERT_TRUE(press("Sign out"));
  ASSERT_EQ(phone.alerts().size(), 1u);
  EXPECT_EQ(phone.alerts()[0].message, "Sign out of QMV Text on this phone?");
  EXPECT_EQ(phone.alerts()[0].buttons, (std::vector<std::string>{"NO", "YES"}));
  phone.platform->alerts().press(phone.alerts()[0].id, 0);
  phone.run();
  EXPECT_FALSE(phone.hasPending(Match::update("_Installation")));

  ASSERT_TRUE(press("Sign out"));
  phone.platform->alerts().press(phone.alerts()[0].id, 1);
  phone.run();
  // The session still speaks for the person while their channels go.
  const auto leave = phone.backend.sent(Match::update("_Installation"));
  ASSERT_EQ(leave.size(), 1u);
  EXPECT_EQ(leave[0].body["channels"], json::array());
  EXPECT_FALSE(phone.hasPending(kLogout));
  phone.answer(Match::update("_Installation"), {{"updatedAt", "2027-01-01T00:00:00.000Z"}});
  ASSERT_TRUE(phone.hasPending(kLogout));
  EXPECT_EQ(phone.app->profiles().view().parentID, 501);
  phone.answer(kLogout, json::object());

  EXPECT_TRUE(phone.app->rest().getSessionToken().empty());
  const auto profile = phone.profile();
  EXPECT_EQ(profile["parentID"], 0);
  EXPECT_EQ(profile["username"], "");
  EXPECT_EQ(profile["pids"], json::array());
  EXPECT_FALSE(profile.contains("password"));
  EXPECT_TRUE(phone.keychain.secrets.empty());
  // The device stays registered, without a person.
  EXPECT_EQ(profile["installationID"], "inst1");
  EXPECT_EQ(profile["deviceToken"], "tok1");
  auto& scenes = phone.platform->scenes();
  EXPECT_EQ(scenes.currentScene(), "menu");
  EXPECT_EQ(scenes.loadedScene("Messages"), nullptr);
  EXPECT_EQ(scenes.loadedScene("settings"), nullptr);
  EXPECT_FALSE(phone.platform->activity().isOn());
}

TEST_F(SettingsSceneTest, ComingIntoViewItEndsTheBusyIndicatorItHasNothingToWaitFor) {
  phone.platform->scenes().gotoScene("Messages", {engine::SceneEffect::None, 0});
  phone.platform->activity().setOn(true);  // as the list's refresh on coming into view leaves it
  phone.platform->scenes().gotoScene("settings", {engine::SceneEffect::None, 0});
  EXPECT_FALSE(phone.platform->activity().isOn());
}

TEST_F(SettingsSceneTest, BackReturnsToTheList) {
  ASSERT_TRUE(press("< Back"));
  EXPECT_EQ(phone.platform->scenes().currentScene(), "Messages");
  // The list's way here is named for a reader in the preference's form.
  EXPECT_NE(named(phone.platform->stage(), "Settings"), nullptr);
}

}  // namespace
}  // namespace qmv::scenes
