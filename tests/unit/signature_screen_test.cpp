/*
 * Drives the signature scene on a headless phone with a virtual clock, a fake location source and
 * a fake backend, from opening it to the records and pushes it sends. A test sets the profile,
 * opens the scene, reports a position and advances the clock so that the next check sees it, then
 * touches the canvas and the question boxes. Saving runs in stages: the OK tap clears the ink and
 * shows an alert, running the due work writes the picture, and serving the backend sends it. The
 * profile must be set before the scene opens, as the plan and the labels are fixed on the first
 * entry.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <ctime>
#include <filesystem>

#include "app/app.h"
#include "app/scene_params.h"
#include "core/identity.h"
#include "core/local_date.h"
#include "engine/accessibility.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/qt/headless_platform.h"
#include "engine/qt/qt_application.h"
#include "engine/text.h"
#include "scenes/signature/signature_scene.h"
#include "signature_fake_backend.h"
#include "support/fake_http.h"
#include "support/fake_keychain.h"
#include "support/fake_location.h"
#include "support/temp_dir.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using Kind = qmv::testing::SignatureBackend::Kind;
using engine::TouchPhase;

// The virtual clock starts on Tuesday 14 November 2023, 16:13 in Chicago.
std::int64_t localMs(int year, int month, int day, int hour, int minute) {
  return core::localEpochMs(year, month, day, hour, minute);
}

// Visits on Monday and Wednesday of the week before, and Thanksgiving coming with no pre-emptive
// visit booked: the holiday question is due.
json profileWithPlan() {
  // The holiday entry is one string of two dates and a name joined by commas. With the clock on
  // 2023-11-14, the first date, 2023-11-18, is four days ahead.
  return {{"ptCalDays", json::array({core::dateRecord(localMs(2023, 11, 6, 15, 30)),
                                     core::dateRecord(localMs(2023, 11, 8, 16, 0))})},
          {"holidays", json::array({"2023-11-18,2023-11-26,Thanksgiving"})},
          {"preemptives", json::array()}};
}

// An empty scene that stands in under the name "Messages", so the signature scene has somewhere to
// return to without the list's own requests mixing into the counts.
class Elsewhere : public engine::Scene {};

// Each test gets a fresh phone, profile and backend. The scenes are registered as factories, so
// the signature scene is built when it is opened, and built again if it was removed in between.
class SignatureScreenTest : public ::testing::Test {
 protected:
  explicit SignatureScreenTest(const std::string& device = "iphone") {
    // Must run before the platform is made, since Qt needs its application object before it can
    // draw.
    qmv::engine::ensureQtApplication();
    platform =
        std::make_unique<engine::HeadlessPlatform>(std::string(QMV_SOURCE_DIR) + "/assets", device);
    auto source = std::make_unique<qmv::testing::FakeLocation>();
    // The raw pointer is taken before ownership moves to the platform. It stays usable for as long
    // as the platform keeps this source.
    location = source.get();
    platform->setLocation(std::move(source));
    engine::Device phone{platform->profile().platform, "device-1", core::kAppName,
                         dir.path() / "documents", dir.path() / "tmp"};
    // The device record just names these paths. The folders have to exist before a picture can be
    // written to them.
    std::filesystem::create_directories(phone.documentsDir);
    std::filesystem::create_directories(phone.temporaryDir);
    core::Settings settings;
    settings.backend.url = "https://b.test/1/";
    app = std::make_unique<app::App>(*platform, http, keychain, phone, settings);
    app->currentUpdate = core::kCurrentUpdate;
    app->rest().init({{"appId", "app-id"}, {"apiKey", "rest-key"}, {"masterKey", ""}});
    platform->scenes().registerScene("Messages", [] { return std::make_unique<Elsewhere>(); });
    platform->scenes().registerScene("signature",
                                     [this] { return std::make_unique<SignatureScene>(*app); });
    // The two patients are why later tests expect two entry logs, two uploads and two signature
    // records.
    setProfile({{"parentID", 501}, {"name", "Ana Peña"}, {"pids", {1001, 1002}}});
  }

  // Merges by top-level key: named fields are replaced whole and the others are kept, so calls can
  // be stacked to build up a profile.
  void setProfile(const json& fields) {
    json profile = app->profiles().loadGameData();
    profile.update(fields);
    app->profiles().saveGameData(profile);
  }
  // The clock moves by exactly the length of the slide, so the transition is over when this
  // returns.
  void open(app::SignatureParams params = {}) {
    platform->scenes().gotoScene("signature", {engine::SceneEffect::SlideUp, 500, params});
    platform->manualLoop().advance(500);
  }
  // A reported position is not acted on at once but at the next check, and these come a second
  // apart, hence the advance of 1000.
  void openWithPosition() {
    open();
    location->report({41.878113, -87.629799, std::nullopt, std::nullopt});
    platform->manualLoop().advance(1000);
  }
  // The scene stays loaded after a move to "Messages", so tests can still inspect it from there.
  // Once it has been removed, a reference obtained earlier must not be used.
  SignatureScene& screen() {
    return *static_cast<SignatureScene*>(platform->scenes().loadedScene("signature"));
  }
  void touch(TouchPhase phase, engine::Point at) { platform->stage().touch(phase, at.x, at.y); }
  engine::Point centreOf(const engine::DisplayObject& object) const {
    const engine::Bounds b = object.contentBounds();
    return {b.x + b.width / 2, b.y + b.height / 2};
  }
  void tap(const engine::DisplayObject& object) {
    touch(TouchPhase::Began, centreOf(object));
    touch(TouchPhase::Ended, centreOf(object));
  }
  // Starts 60 left of the centre and takes 30 steps of 4 across and 1 down, so the last move is at
  // +60, +30 and the finger lifts at +64, +31.
  void drawStroke() {
    const engine::Point c = centreOf(screen().canvas().group());
    touch(TouchPhase::Began, {c.x - 60, c.y});
    for (int step = 1; step <= 30; ++step)
      touch(TouchPhase::Moved, {c.x - 60 + 4 * step, c.y + step});
    touch(TouchPhase::Ended, {c.x + 64, c.y + 31});
  }
  // Needs a scene with a plan, because the questions are reached through a pointer. An index past
  // the last box throws.
  const engine::DisplayObject& box(std::size_t index) {
    return screen().questions()->allSwitches().at(index).box->image();
  }
  bool boxOn(std::size_t index) {
    return screen().questions()->allSwitches().at(index).box->isOn();
  }
  // Returns the logs of the whole test so far, not those since the last call, so tests compare
  // totals or remember an earlier count.
  std::vector<json> logsSent() { return backend.bodiesOf(Kind::Log); }

  // The order of these members matters: the backend is built on http, and the app holds on to the
  // platform, http and the keychain. Destruction runs in reverse, so the app goes first, while the
  // things it uses still exist.
  qmv::testing::TempDir dir;
  qmv::testing::FakeKeychain keychain;
  qmv::testing::FakeHttp http;
  qmv::testing::SignatureBackend backend{http};
  std::unique_ptr<engine::HeadlessPlatform> platform;
  qmv::testing::FakeLocation* location = nullptr;
  std::unique_ptr<app::App> app;
};

TEST_F(SignatureScreenTest, WithoutAPlanTheFirstTouchOnTheCanvasShowsOk) {
  openWithPosition();
  EXPECT_FALSE(screen().hasPlan());
  EXPECT_FALSE(screen().saveButtonShown());
  // A touch without any movement is enough when there is no question to answer.
  tap(screen().canvas().group());
  EXPECT_TRUE(screen().saveButtonShown());
}

TEST_F(SignatureScreenTest, WithAPlanOkNeedsADrawingAndOneCheckedBox) {
  setProfile(profileWithPlan());
  openWithPosition();
  ASSERT_TRUE(screen().hasPlan());
  ASSERT_EQ(screen().questions()->allSwitches().size(), 3u);
  drawStroke();
  EXPECT_FALSE(screen().saveButtonShown()) << "drawn, but the question is open";

  tap(box(0));
  EXPECT_TRUE(screen().saveButtonShown());
  // The choice is the box's index plus one: box 0 gives 1 and box 2 gives 3.
  EXPECT_EQ(screen().peChoice(), 1);
  tap(box(2));
  EXPECT_FALSE(boxOn(0)) << "the boxes are one choice";
  EXPECT_TRUE(boxOn(2));
  EXPECT_EQ(screen().peChoice(), 3);
  tap(box(2));
  EXPECT_FALSE(screen().saveButtonShown()) << "unchecking the only box asks again";
  // Unchecking hides the button but leaves the last choice at 3, so the choice alone does not tell
  // whether a box is checked.
  EXPECT_EQ(screen().peChoice(), 3);
}

TEST_F(SignatureScreenTest, ASecondEntryStartsAfreshButKeepsThePositionAndThePlan) {
  setProfile(profileWithPlan());
  openWithPosition();
  drawStroke();
  tap(box(1));
  ASSERT_TRUE(screen().saveButtonShown());
  platform->scenes().gotoScene("Messages");
  // With the holidays gone, working the plan out again would find none. The plan still being there
  // on the next entry shows that it was kept.
  setProfile({{"holidays", json::array()}});

  // No position is reported this time, so a wait that started again would leave the busy indicator
  // on.
  open();
  EXPECT_FALSE(platform->activity().isOn()) << "the first entry's position still counts";
  ASSERT_TRUE(screen().hasPlan()) << "the plan is not worked out again";
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(boxOn(i));
  // -1 is the value for no choice made, as opposed to 1 to 3 for the boxes.
  EXPECT_EQ(screen().peChoice(), -1);
  EXPECT_FALSE(screen().saveButtonShown());
}

TEST_F(SignatureScreenTest, BackLeavesBeforeSigningWithNothingSentAndNothingLeft) {
  setProfile(profileWithPlan());
  openWithPosition();
  drawStroke();
  tap(box(0));
  ASSERT_TRUE(screen().saveButtonShown());
  // Remembers the count from the opening, so that a log sent on leaving would show up as a
  // difference.
  const std::size_t entryLogs = logsSent().size();
  tap(screen().backButton());
  platform->manualLoop().advance(500);
  EXPECT_EQ(platform->scenes().currentScene(), "Messages");
  EXPECT_EQ(screen().canvas().strokeLayer().children().size(), 0u) << "the ink is gone";
  EXPECT_FALSE(platform->activity().isOn());
  for (const Kind kind : {Kind::Upload, Kind::Create, Kind::Push}) {
    EXPECT_EQ(backend.count(kind), 0u) << "no signature goes out";
  }
  EXPECT_EQ(logsSent().size(), entryLogs) << "only the opening was logged";

  // Leaving with Back must also reset the button, the choice and the boxes for the next entry.
  open();
  EXPECT_FALSE(screen().saveButtonShown());
  EXPECT_EQ(screen().peChoice(), -1);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(boxOn(i));
}

// The boxes and the ink live in the view; they must let go of it before it goes.
TEST_F(SignatureScreenTest, AScreenRemovedAndBuiltAgainLetsGoOfItsViewCleanly) {
  setProfile(profileWithPlan());
  openWithPosition();
  drawStroke();
  platform->scenes().gotoScene("Messages");
  platform->scenes().removeScene("signature");
  // The ink has to go together with the scene's view. A stroke left on the stage would raise this
  // count.
  EXPECT_EQ(platform->stage().root().numChildren(), 1u) << "no ink left behind";

  setProfile({{"langPreference", "spanish"}});
  // The scene is a new object after its removal and has no position of its own yet, so one is
  // reported again.
  openWithPosition();
  ASSERT_TRUE(screen().hasPlan());
  tap(box(0));
  EXPECT_TRUE(boxOn(0));
}

TEST_F(SignatureScreenTest, EveryEntryLogsOncePerPatientAndMarksThePatientListForACheck) {
  open();
  const auto logs = logsSent();
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0]["pid"], 1001);
  EXPECT_EQ(logs[1]["pid"], 1002);
  EXPECT_EQ(logs[0]["parentID"], 501);
  EXPECT_EQ(logs[0]["logDate"], "2023-11-14");
  EXPECT_EQ(logs[0]["dateTime"], "11/14/23, 4:13 PM");
  EXPECT_EQ(logs[0]["onUpdate"], 1.56);
  // The readings and the error mark belong to the logs of a failed wait, so an entry log must not
  // carry them.
  EXPECT_FALSE(logs[0].contains("allLocs"));
  EXPECT_FALSE(logs[0].contains("isError"));
  EXPECT_EQ(app->profiles().loadGameData()["lastPIDCheck"], (json{{"day", -1}}));

  // Stores today's date between two entries. The second entry leaves it alone, so day 14 is still
  // there and has not gone back to -1.
  setProfile({{"lastPIDCheck", core::dateRecord(platform->loop().now())}});
  platform->scenes().gotoScene("Messages");
  open();
  EXPECT_EQ(app->profiles().loadGameData()["lastPIDCheck"]["day"], 14);
}

// Latitude 0 is what a phone without a fix may report: it counts as no position.
TEST_F(SignatureScreenTest, ElevenFailedChecksShowTheAlertLogTheReadingsAndLeave) {
  open();
  EXPECT_TRUE(platform->activity().isOn());
  location->report({0, -87.629799, std::nullopt, std::nullopt});
  location->report({std::nullopt, std::nullopt, 1, "Location access is denied"});
  // The first check falls at the end of the slide and ten more follow a second apart, so the
  // eleventh is due at 10,000. One step short of that, nothing may have happened yet.
  platform->manualLoop().advance(9'999);
  EXPECT_TRUE(platform->alerts().open().empty());
  EXPECT_EQ(platform->scenes().currentScene(), "signature");

  platform->manualLoop().advance(1);
  const auto alerts = platform->alerts().open();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "Location Services");
  // The last line of the message is the error text of the latest reading.
  EXPECT_EQ(alerts[0].message,
            "Location services are required to sign\nServicios de ubicación están obligados a "
            "firmar\nLocation access is denied");
  EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"Settings/Ajustes", "Cancel"}));
  EXPECT_FALSE(platform->activity().isOn());
  EXPECT_FALSE(location->listening());
  EXPECT_EQ(location->starts, 11) << "one start on entry and one restart per retry";

  const auto logs = logsSent();
  ASSERT_EQ(logs.size(), 4u) << "two on entry, two for the failure";
  // Entries 0 and 1 are the logs of the opening, one for each patient. The failure adds 2 and 3,
  // each with both readings in the order they arrived, and a reading without a latitude leaves the
  // key out.
  for (std::size_t i = 2; i < 4; ++i) {
    EXPECT_EQ(logs[i]["isError"], 1);
    ASSERT_EQ(logs[i]["allLocs"].size(), 2u);
    EXPECT_EQ(logs[i]["allLocs"][0]["latitude"], 0);
    EXPECT_EQ(logs[i]["allLocs"][1]["errorMessage"], "Location access is denied");
    EXPECT_FALSE(logs[i]["allLocs"][1].contains("latitude"));
  }
  platform->manualLoop().advance(500);
  EXPECT_EQ(platform->scenes().currentScene(), "Messages");

  // The alert outlives the scene that raised it: its first button still opens the settings after
  // the return to the list.
  platform->alerts().press(alerts[0].id, 0);
  EXPECT_EQ(platform->system().openedUrls(), std::vector<std::string>{"app-settings:"});
}

TEST_F(SignatureScreenTest, APositionDuringTheWaitEndsItAtTheNextCheck) {
  open();
  // Three seconds in, some checks have already failed. The position then arrives between two
  // checks, so the indicator stays on until the next one.
  platform->manualLoop().advance(3'000);
  location->report({41.878113, -87.629799, std::nullopt, std::nullopt});
  EXPECT_TRUE(platform->activity().isOn());
  platform->manualLoop().advance(1'000);
  EXPECT_FALSE(platform->activity().isOn());
  EXPECT_FALSE(location->listening());
  // Twice the length of a full wait, so a timer that was still running would have raised the alert
  // by now.
  platform->manualLoop().advance(20'000);
  EXPECT_TRUE(platform->alerts().open().empty());
}

TEST_F(SignatureScreenTest, LeavingDuringTheWaitEndsTheWaitAndTheBusyIndicator) {
  open();
  platform->scenes().gotoScene("Messages");
  EXPECT_FALSE(platform->activity().isOn());
  platform->manualLoop().advance(20'000);
  EXPECT_TRUE(platform->alerts().open().empty());
  // The two logs of the entry and no more: a wait cut short by leaving is not logged as a failure.
  EXPECT_EQ(logsSent().size(), 2u);
}

TEST_F(SignatureScreenTest, OkSavesTheStrokesAndReturnsToTheListWhileTheUploadGoesOn) {
  setProfile(profileWithPlan());
  openWithPosition();
  drawStroke();
  tap(box(1));
  tap(screen().saveButton());
  // The ink is cleared at the tap, before the file exists, so the strokes must already have been
  // handed over to the work that writes the picture.
  EXPECT_EQ(screen().canvas().strokeLayer().numChildren(), 0u);
  const auto image = app->device().documentsDir / SignatureScene::kImageName;
  EXPECT_FALSE(std::filesystem::exists(image)) << "the picture is the worker's to write";
  ASSERT_EQ(platform->alerts().open().size(), 1u);
  EXPECT_EQ(platform->alerts().open()[0].title, "Saving/Guardando");

  // Runs the work that is due without moving the clock, which lets the picture be written while
  // the return transition has yet to finish.
  platform->manualLoop().runDue();
  const QImage saved(QString::fromStdString(image.string()));
  ASSERT_FALSE(saved.isNull());
  // The picture has the pixel size of the whole screen, not that of the signature box.
  EXPECT_EQ(saved.width(), platform->profile().pixelWidth());
  EXPECT_EQ(saved.height(), platform->profile().pixelHeight());
  EXPECT_FALSE(screen().saveButtonShown()) << "a second press would send an empty signature";

  backend.serve();
  ASSERT_EQ(backend.count(Kind::Upload), 2u);
  // Upload bodies are raw bytes held in a JSON string, so they are taken out as a string and
  // compared with the file byte for byte.
  EXPECT_EQ(backend.bodiesOf(Kind::Upload)[0].get<std::string>(), *engine::readFile(image));
  const auto records = backend.bodiesOf(Kind::Create);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["peChoice"], 2);
  EXPECT_EQ(records[0]["latLong"], "41.878113,-87.629799");
  EXPECT_EQ(records[0]["deviceID"], "device-1");
  EXPECT_EQ(records[0]["visitor"], false);
  platform->manualLoop().advance(500);
  EXPECT_EQ(platform->scenes().currentScene(), "Messages");
}

TEST_F(SignatureScreenTest, TheEntryFlagsReachTheRecordsAndTheUserNameStandsInForNoName) {
  setProfile({{"name", ""}, {"username", "ana.pena"}});
  // The visit queries get this single row, so the therapist with tid 12 is the one to notify, and
  // one push is expected although there are two patients.
  backend.visits = json::array({{{"VDate", "2023-11-13"}, {"tid", 12}}});
  platform->scenes().gotoScene(
      "signature",
      {engine::SceneEffect::None, 0,
       app::SignatureParams{.telepractice = true, .missedVisit = false, .peVisit = true}});
  // The scene was opened without an effect, so there is no slide to wait out before the position
  // is reported.
  location->report({41.878113, -87.629799, std::nullopt, std::nullopt});
  platform->manualLoop().advance(1000);
  tap(screen().canvas().group());
  tap(screen().saveButton());
  platform->manualLoop().runDue();
  backend.serve();
  const auto records = backend.bodiesOf(Kind::Create);
  ASSERT_FALSE(records.empty());
  // The flags are booleans in the parameters but 1 or 0 in the records. The choice stays -1
  // because this profile has no plan and so no question.
  EXPECT_EQ(records[0]["telepractice"], 1);
  EXPECT_EQ(records[0]["missedVisit"], 0);
  EXPECT_EQ(records[0]["peVisit"], 1);
  EXPECT_EQ(records[0]["peChoice"], -1);
  const auto pushes = backend.bodiesOf(Kind::Push);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0]["data"]["alert"], "ana.pena's signature was sent from Tamsorn Text");
}

// The two texts are listed apart because they treat an empty preference differently: the label
// comes in Spanish alone, the back button in both forms.
struct LabelCase {
  const char* lang;
  const char* label;
  const char* back;
};

class SignatureLabelTest : public SignatureScreenTest,
                           public ::testing::WithParamInterface<LabelCase> {};

TEST_P(SignatureLabelTest, FollowsTheLanguageOfTheFirstEntry) {
  setProfile({{"langPreference", GetParam().lang}});
  open();
  bool found = false;
  // The label is looked for among the canvas's siblings. The check of the kind comes first because
  // the static_cast is valid for text objects alone.
  const engine::Group& view = *screen().canvas().group().parent();
  for (const auto& child : view.children()) {
    if (child->kind() != engine::DisplayKind::Text) continue;
    found = found || static_cast<const engine::Text&>(*child).text() == GetParam().label;
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(screen().backButton().text(), GetParam().back);
}

INSTANTIATE_TEST_SUITE_P(Languages, SignatureLabelTest,
                         ::testing::Values(LabelCase{"english", "***Sign Below***", "< Back"},
                                           LabelCase{"spanish", "***Firme Abajo***", "< Atrás"},
                                           LabelCase{"", "***Firme Abajo***", "< Back/Atrás"}));

// A reader cannot see the ink: the box says what it is and whether it holds a signature, and
// each holiday box is named by the question it answers.
TEST_F(SignatureScreenTest, TheReaderHearsWhetherTheBoxHoldsASignature) {
  setProfile(profileWithPlan());
  // Set before the scene opens, since the texts follow the language of the first entry. The plan
  // from the call before is kept by the merge.
  setProfile({{"langPreference", "spanish"}});
  openWithPosition();
  const auto name = [](const engine::DisplayObject& object) {
    return engine::describe(object).name;
  };
  const engine::DisplayObject& canvas = screen().canvas().group();
  EXPECT_EQ(engine::describe(canvas).role, engine::AccessibleRole::Image);
  EXPECT_EQ(name(canvas), "Cuadro de firma, vacío");
  // The same canvas object changes its name once it holds ink, so the name is read again after the
  // stroke.
  drawStroke();
  EXPECT_EQ(name(canvas), "Cuadro de firma, firmado");
  EXPECT_EQ(name(box(1)), "Tengo visitas preventivas programadas.");
  EXPECT_EQ(name(box(2)), "No sé.");
}

}  // namespace
}  // namespace qmv::scenes
