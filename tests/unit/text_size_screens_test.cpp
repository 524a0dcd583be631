// Every screen at every text size, on both phones: nothing cut, nothing over anything else, and
// what scrolls still scrolls.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/scene_names.h"
#include "app/scene_params.h"
#include "app/scroll_note.h"
#include "app/text_size_setting.h"
#include "backend/sign_in_functions.h"
#include "core/local_date.h"
#include "engine/accessibility.h"
#include "engine/scroll_hint.h"
#include "engine/shapes.h"
#include "engine/table_view.h"
#include "engine/text_input.h"
#include "layout_audit.h"
#include "menu_screen_driver.h"
#include "messages_test_phone.h"
#include "register_scenes.h"
#include "scenes/conversation_view/input_panel.h"
#include "scenes/messages/messages_scene.h"
#include "scenes/messages/promotion_panel.h"
#include "scenes/settings/settings_scene.h"
#include "scenes/shorthand_messages/shorthand_messages_scene.h"
#include "scenes/signature/signature_scene.h"
#include "support/fake_location.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::Match;
using qmv::testing::MessagesTestPhone;

constexpr long long kAna = 501;
constexpr long long kLucia = 12;

// A phone with every screen, its text size chosen before the first screen is built.
class SizedPhone {
 public:
  // The raw pointer is taken before the fake is moved into the platform, which owns it from then
  // on, so location is good for as long as the platform keeps it. The text size is set after the
  // scenes are registered but before go() opens one.
  SizedPhone(const std::string& device, int textSize) : phone(device) {
    auto source = std::make_unique<qmv::testing::FakeLocation>();
    location = source.get();
    phone.platform->setLocation(std::move(source));
    registerScenes(*phone.app);
    phone.app->textSize().set(textSize);
  }

  void go(const std::string& scene, std::any params = {}) {
    phone.platform->scenes().gotoScene(scene, {engine::SceneEffect::None, 0, std::move(params)});
    phone.run();
  }
  engine::Scene* scene(const std::string& name) {
    return phone.platform->scenes().loadedScene(name);
  }
  engine::Group& root() { return phone.platform->stage().root(); }
  engine::Group& overlay() { return phone.platform->stage().overlay(); }

  MessagesTestPhone phone;
  qmv::testing::FakeLocation* location = nullptr;
};

// What a case shows and where to look: the layer drawn on top, and the lists that scroll in it.
struct Shown {
  // Stays null when the screen did not open; EveryScreenLaysOutWholeAtEverySize asserts on that
  // before auditOf() dereferences it. This pointer and those below lead into the phone's stage and
  // scenes, so a Shown must not outlive its SizedPhone.
  engine::Group* layer = nullptr;
  std::vector<engine::TableView*> tables;
  std::vector<const engine::Group*> scrolling;  // what else scrolls its contents
};

// The three ids recur in parentList(): 12 and 14 are the child's two therapists and 157 is the
// office account. An id changed here has to change there too, or the answers no longer fit
// together.
std::string directoryList() {
  return "<therapists>"
         "<therapist><tid>12</tid><firstName>Lucía</firstName><lastName>Ramírez</lastName>"
         "<active>1</active></therapist>"
         "<therapist><tid>14</tid><firstName>Begoña</firstName><lastName>Sánchez-Villalobos"
         "</lastName><active>1</active></therapist>"
         "<therapist><tid>157</tid><firstName>Front Office</firstName><lastName>Desk</lastName>"
         "<active>1</active></therapist>"
         "</therapists>";
}

json unreadFrom(long long sender, const std::string& id) {
  return {{"objectId", id}, {"read", false}, {"text", "Hola"}, {"parentSenderID", sender}};
}

Shown parentList(SizedPhone& s) {
  s.phone.setProfile({{"parentID", kAna},
                      {"pids", {1001}},
                      {"langPreference", ""},
                      {"username", "ana.pena"},
                      {"name", "Ana Peña"},
                      {"firstOpen", true}});
  s.go(app::scene::kMessages);
  s.phone.answerResults(Match::query("TherapistFile", {{"office", 1}}),
                        json::array({{{"ID", 157}}}));
  s.phone.answerResults(Match::query("PatientFile", {{"ID", 1001}}),
                        json::array({{{"objectId", "p1"},
                                      {"ID", 1001},
                                      {"name", "Sofía Peña"},
                                      {"ptTID1", kLucia},
                                      {"ptTID2", 14}}}));
  s.phone.answerTherapistList(directoryList());
  s.phone.answerResults(
      Match::query("Message", {{"read", false}}),
      json::array({unreadFrom(kLucia, "a"), unreadFrom(kLucia, "b"), unreadFrom(157, "c")}));
  auto* list = dynamic_cast<MessagesScene*>(s.scene(app::scene::kMessages));
  return {&s.root(), {list->table()}, {}};
}

Shown therapistList(SizedPhone& s) {
  s.phone.setProfile({{"therapistID", kLucia}, {"langPreference", "spanish"}, {"name", "Lucía"}});
  json parents = json::array();
  // parentIDs is one flat array that alternates a name and an id: 14 parents with ids 600 to 613,
  // then Maria Quintero with 0, 30 entries in all. Pushing a name without its id would shift the
  // pairs after it.
  for (int i = 0; i < 14; ++i) {
    parents.push_back("Parent Number " + std::to_string(i) + " Fernández-Castellanos");
    parents.push_back(600 + i);
  }
  parents.insert(parents.end(), {"Maria Quintero", 0});
  s.go(app::scene::kMessages);
  s.phone.answerResults(Match::query("TherapistFile", {{"ID", kLucia}}),
                        json::array({{{"ID", kLucia}, {"parentIDs", parents}}}));
  s.phone.answerResults(Match::query("Message", {{"read", false}}),
                        json::array({unreadFrom(601, "a")}));
  auto* list = dynamic_cast<MessagesScene*>(s.scene(app::scene::kMessages));
  return {&s.root(), {list->table()}, {}};
}

Shown officeList(SizedPhone& s) {
  s.phone.setProfile({{"therapistID", 157},
                      {"name", "Front Office Desk"},
                      {"username", "office"},
                      {"langPreference", ""}});
  s.phone.backend.add("TherapistFile",
                      {{"ID", 157}, {"parentIDs", {"Ana Peña", kAna, "José Núñez", 503}}});
  s.go(app::scene::kMessages);
  s.phone.backend.serve();
  auto* list = dynamic_cast<MessagesScene*>(s.scene(app::scene::kMessages));
  return {&s.root(), {list->table()}, {}};
}

Shown login(SizedPhone& s) {
  s.go(app::scene::kMenu);
  return {&s.root(), {}, {}};
}

// The error banner over the card, after a sign-in the network failed.
Shown loginWithError(SizedPhone& s) {
  s.go(app::scene::kMenu);
  testing::MenuScreenDriver(s.phone.platform->stage()).logIn("ana.pena", "demo1234");
  // The steps follow the order of the calls: a sign-in call is served, the parent list call fails,
  // and a second sign-in call is served. run() then lets the loop act on the outcome before the
  // screen is looked at.
  s.phone.backend.serve(Match::function(backend::kSignInFunction));
  s.phone.fail(Match::function(backend::kDirectoryParentListFunction));
  s.phone.backend.serve(Match::function(backend::kSignInFunction));
  s.phone.run();
  return {&s.root(), {}, {}};
}

json message(bool fromLucia, const std::string& id, int minute, const std::string& text,
             const json& extra = json::object()) {
  // One minute feeds two clocks: createdAt pads it to two digits, while dateTime adds 10 to it.
  // Minute 1 gives 15:01 and 9:11, minute 11 gives 15:11 and 9:21. A minute of 50 or more would
  // print 9:60 and up, so stay below that.
  json m = {{"objectId", id},
            {"createdAt", "2023-11-14T15:" + std::string(minute < 10 ? "0" : "") +
                              std::to_string(minute) + ":00.000Z"},
            {"parentSenderID", fromLucia ? kLucia : kAna},
            {"parentReceiverID", fromLucia ? kAna : kLucia},
            {"text", text},
            {"senderName", fromLucia ? "lucia" : "ana.pena"},
            {"dateTime", "11/14/23, 9:" + std::to_string(10 + minute) + " AM"},
            {"MDate", "2023-11-14"},
            {"read", false}};
  m.update(extra);
  return m;
}

// A conversation with every kind of row that answers: a reminder, a visit confirmation and a
// survey question, between plain texts both ways.
json answerRows() {
  // Each row that can be answered carries its kind twice, as a marker at the end of the text and
  // as a field beside it. The reminder and the visit share one marker and differ in the field.
  return json::array({
      message(true, "t1", 1, "Hi Ana! Sofía did great today. Call me at tel:!!!555-0142!!!"),
      message(true, "r1", 3,
              "Appointment Reminder/Recordatorio de Cita:\n\n\n\n\nSofía has therapy on "
              "Thursday at 4:00 PM.addconfirmdeclinebuttons",
              {{"reminder", 1}, {"apptTime", "Thursday 4:00 PM"}}),
      message(true, "v1", 5,
              "Visit Confirmation/Confirmación de Visita:\n\n\n\n\nPlease confirm today's "
              "visit.addconfirmdeclinebuttons",
              {{"signatureConfirmation", 2}}),
      message(true, "s1", 7,
              "Survey Question/Pregunta de encuesta:\n\n\n\n\nAre you happy with Sofía's "
              "progress?addSurveyQuestionPID:1001",
              {{"survey", 1}, {"questionID", 1}}),
      message(false, "o1", 11,
              "Thank you! She has been practising the new words every evening at home, and her "
              "big brother joins in."),
  });
}

void openConversation(SizedPhone& s) {
  s.phone.setProfile(
      {{"parentID", kAna}, {"pids", {1001}}, {"langPreference", ""}, {"username", "ana.pena"}});
  s.go(app::scene::kBubbleMessages, app::BubbleMessagesParams{.viewID = kLucia,
                                                              .viewType = "therapist",
                                                              .viewerType = "parent",
                                                              .viewName = "Lucía Ramírez",
                                                              .viewChildren = {"Sofía Peña"}});
  s.phone.answerResults(Match::query("Message"), answerRows());
}

// Needs the conversation to be loaded, so call openConversation() first. Ask again after a change
// of text size instead of keeping the reference, since the rebuild replaces the scene.
ConversationView& conversation(SizedPhone& s) {
  return *dynamic_cast<ConversationView*>(s.scene(app::scene::kBubbleMessages));
}

Shown conversationWithAnswers(SizedPhone& s) {
  openConversation(s);
  // It opens at the reminder that waits for Ana's answer; the audit looks at its end, where
  // every bubble stands above the composer (whose strip, as tall as the screen below the fold,
  // the audit takes for a background).
  engine::TableView& table = *conversation(s).table();
  table.scrollTo(table.maxScrollOffset());
  s.phone.run();
  return {&s.root(), {&table}, {}};
}

Shown broadcastView(SizedPhone& s) {
  s.phone.setProfile({{"parentID", kAna}, {"pids", {1001}}, {"langPreference", ""}});
  // The flag is cleared so that the broadcast check counts as not yet made. go() then names the
  // message list, yet the scene looked up at the end is the shorthand one, expected to open once
  // the two unread messages are served.
  s.phone.app->lifecycle().calledCheckBroadcastMsgs = false;
  const std::string yesterday = core::localDateTextDaysBefore(s.phone.platform->loop().now(), 1);
  for (const std::string id : {"b1", "b2"}) {
    s.phone.backend.add(
        "Message", {{"objectId", id},
                    {"parentReceiverID", kAna},
                    {"parentSenderID", 156},
                    {"receiverID", kAna},
                    {"senderID", 156},
                    {"text",
                     "The practice is closed on Thursday for Thanksgiving. / La clínica cierra el "
                     "jueves por Acción de Gracias."},
                    {"read", false},
                    {"answered", false},
                    {"signatureConfirmation", 0},
                    {"MDate", yesterday}});
  }
  s.go(app::scene::kMessages);
  s.phone.backend.serve();
  auto* view = dynamic_cast<ShorthandMessagesScene*>(s.scene(app::scene::kShorthandMessages));
  if (!view) return {};
  return {&s.root(), {view->table()}, {}};
}

Shown signature(SizedPhone& s) {
  s.phone.setProfile(
      {{"parentID", kAna},
       {"name", "Ana Peña"},
       {"pids", {1001}},
       {"langPreference", ""},
       {"holidays", json::array({"2023-11-18,2023-11-26,Thanksgiving"})},
       {"preemptives", json::array()},
       {"ptCalDays", json::array({core::dateRecord(core::localEpochMs(2023, 11, 6, 15, 30)),
                                  core::dateRecord(core::localEpochMs(2023, 11, 8, 16, 0))})}});
  s.go(app::scene::kSignature, app::SignatureParams{});
  // The location is reported after the scene opens and a second of phone time follows, after which
  // the questions are expected to be there. Without them the empty Shown makes the caller's
  // assertion fail.
  s.location->report({41.878113, -87.629799, std::nullopt, std::nullopt});
  s.phone.advance(1000);
  auto* screen = dynamic_cast<SignatureScene*>(s.scene(app::scene::kSignature));
  if (!screen || !screen->questions()) return {};
  return {&s.root(), {&screen->questions()->list()}, {}};
}

Shown alertOver(SizedPhone& s, const std::function<void()> show) {
  // An alert is drawn in the overlay and not in the root, so that is the layer to audit; the login
  // screen is merely what lies beneath. show runs at once, inside this call, which is why the
  // callers' lambdas may hold s by reference.
  s.go(app::scene::kMenu);
  show();
  s.phone.run();
  return {&s.overlay(), {}, {}};
}

Shown textSizeQuestion(SizedPhone& s) {
  return alertOver(s, [&s] { s.phone.app->textSize().ask(); });
}

Shown languageQuestion(SizedPhone& s) {
  return alertOver(s, [&s] { s.phone.app->updateCheck().checkForLangPreference(); });
}

Shown longAlert(SizedPhone& s) {
  return alertOver(s, [&s] {
    s.phone.platform->alerts().show(
        "Saving/Guardando",
        "Your signature could not be sent. Please sign again.\nNo se pudo enviar su firma. "
        "Por favor firme otra vez.",
        {"OK"});
  });
}

Shown promotion(SizedPhone& s) {
  auto profile = s.phone.profile();
  profile.erase("lastAdShownDate");  // due at once
  s.phone.app->profiles().saveGameData(profile);
  s.phone.setProfile({{"therapistID", kLucia}, {"name", "Lucía"}, {"langPreference", "english"}});
  s.phone.backend.add("TherapistFile", {{"ID", kLucia}, {"parentIDs", {"Ana Peña", kAna}}});
  s.go(app::scene::kMessages);
  // The list behind is served first, then 250 ms pass for the panel to come up. The layer returned
  // is the panel's own group, so the audit and the letter sizes leave out the list behind it.
  s.phone.backend.serve();
  s.phone.advance(250);
  auto* list = dynamic_cast<MessagesScene*>(s.scene(app::scene::kMessages));
  return {&list->promotion().group(), {}, {&list->promotion().paragraphBox()}};
}

// In both languages, the longest form of its texts.
Shown settings(SizedPhone& s) {
  s.phone.setProfile({{"parentID", kAna},
                      {"pids", {1001}},
                      {"langPreference", "both"},
                      {"username", "ana.pena"},
                      {"name", "Ana Peña"}});
  s.go(app::scene::kSettings);
  auto* screen = dynamic_cast<SettingsScene*>(s.scene(app::scene::kSettings));
  if (!screen) return {};
  return {&s.root(), {screen->table()}, {}};
}

// show is a plain function pointer, so a case can't capture anything and builds its whole state on
// the phone it is given. name also goes into the screenshot's file name.
struct ScreenCase {
  const char* name;
  Shown (*show)(SizedPhone&);
};

// A function added here is run at each step of kTextSizeSteps on both phones, each time on a new
// one. Its Shown should list the tables it shows, since those alone are scrolled to the end and
// audited a second time.
const ScreenCase kScreens[] = {
    {"login", login},
    {"login-error", loginWithError},
    {"parent-list", parentList},
    {"therapist-list", therapistList},
    {"office-list", officeList},
    {"conversation", conversationWithAnswers},
    {"broadcast-view", broadcastView},
    {"signature", signature},
    {"text-size-question", textSizeQuestion},
    {"language-question", languageQuestion},
    {"long-alert", longAlert},
    {"promotion", promotion},
    {"settings", settings},
};

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += "\n  " + line;
  return all;
}

std::vector<std::string> auditOf(SizedPhone& s, const Shown& shown,
                                 const std::map<std::string, double>& plainSizes) {
  // Tables and other scrolling groups end up in one set, so the audit is told about both in the
  // same way. A table goes in by its view(). The layer has to be non-null here.
  std::set<const engine::Group*> scrolling(shown.scrolling.begin(), shown.scrolling.end());
  for (const auto* table : shown.tables) scrolling.insert(&table->view());
  return qmv::testing::LayoutAudit(s.phone.platform->stage(), scrolling, plainSizes)
      .faults(*shown.layer);
}

// The newest row lies whole in the list's view once the list is scrolled to its end.
bool lastRowInView(engine::TableView& table) {
  // Scrolling moves the real table and is not undone: the caller's second audit and its screenshot
  // see the list at its end. With no rows numRows() - 1 would wrap to a huge index, so check for
  // rows before calling.
  table.scrollTo(table.maxScrollOffset());
  const engine::Group* row = table.rowGroup(table.numRows() - 1);
  if (!row) return false;
  const engine::Bounds view = table.view().contentBounds();
  const engine::Bounds last = row->contentBounds();
  // One unit of slack at either edge absorbs rounding. The lower edge comes from the table's
  // height, not from the bounds of its view. With the view at 100 and a height of 400, a row
  // ending at 501 passes and one ending at 502 does not.
  return last.y >= view.y - 1 && last.y + last.height <= view.y + table.height() + 1;
}

// The letters of every text of the layer, by what it says.
std::map<std::string, double> fontSizes(const engine::Group& group) {
  std::map<std::string, double> sizes;
  for (const auto& child : group.children()) {
    // A hidden child is skipped with all that lies under it. Both merge and emplace keep the entry
    // that is there already, so a text shown twice in different sizes counts with the size found
    // first.
    if (!child->isVisible()) continue;
    if (const auto* inner = dynamic_cast<const engine::Group*>(child.get())) {
      sizes.merge(fontSizes(*inner));
    } else if (const auto* text = dynamic_cast<const engine::Text*>(child.get())) {
      sizes.emplace(text->text(), text->style().fontSize);
    } else if (const auto* input = dynamic_cast<const engine::TextInput*>(child.get())) {
      // A field is keyed by its placeholder, which does not depend on what is typed, and the
      // prefix keeps it apart from a label with the same words.
      sizes.emplace("field " + input->placeholder(), input->textStyle().fontSize);
    }
  }
  return sizes;
}

// The settings' size rows, each drawn at its own step whatever the reader's size is.
bool isSizePreview(const std::string& text) {
  // These labels keep their size at each step, so their growth is 1; left in the mean, they would
  // pull it down on the settings screen and could fail a screen that grew as it should.
  return std::any_of(engine::kTextSizeSteps.begin(), engine::kTextSizeSteps.end(),
                     [&text](int percent) { return text == app::textSizeStepLabel(percent); });
}

// How much larger the layer's letters are than at the plain size, on the mean over the texts
// both show (but the size previews): a screen that kept its plain letters reads 1.
double meanGrowth(const std::map<std::string, double>& plain,
                  const std::map<std::string, double>& sized) {
  // Texts are paired by their words, and one missing from the plain screen is left out. With A at
  // 10 and B at 20 there, and A at 20, B at 30 and C at 40 on the larger, the result is (2 + 1.5)
  // / 2 = 1.75. With no text in common it is 0, which fails the caller's check.
  double sum = 0;
  int count = 0;
  for (const auto& [text, size] : sized) {
    if (isSizePreview(text)) continue;
    const auto before = plain.find(text);
    if (before == plain.end() || before->second <= 0) continue;
    sum += size / before->second;
    ++count;
  }
  return count ? sum / count : 0;
}

class TextSizeScreens : public ::testing::TestWithParam<const char*> {};

TEST_P(TextSizeScreens, EveryScreenLaysOutWholeAtEverySize) {
  for (const ScreenCase& screen : kScreens) {
    // Filled when the loop meets kPlainTextSize and then used by the sizes after it. That step has
    // to come first in kTextSizeSteps: a size met earlier would compare against an empty map, get
    // a growth of 0 and fail.
    std::map<std::string, double> plain;
    for (const int size : engine::kTextSizeSteps) {
      SizedPhone s(GetParam(), size);
      const Shown shown = screen.show(s);
      const std::string what = std::string(screen.name) + " at " + std::to_string(size) + " %";
      ASSERT_NE(shown.layer, nullptr) << what << " did not open";
      if (size == engine::kPlainTextSize) plain = fontSizes(*shown.layer);
      // The mean must pass nine tenths of the scale, so a few texts may grow less than the rest.
      // If the scale at 200 is 2, the mean has to exceed 1.8; a screen that kept its plain letters
      // gives 1 and fails.
      EXPECT_GT(meanGrowth(plain, fontSizes(*shown.layer)), 0.9 * engine::textScaleOf(size))
          << what;
      const auto faults = auditOf(s, shown, plain);
      EXPECT_TRUE(faults.empty()) << what << joined(faults);
      for (engine::TableView* table : shown.tables) {
        ASSERT_GT(table->numRows(), 0u) << what;
        EXPECT_TRUE(lastRowInView(*table)) << what << ": the list scrolls to its last row";
        const auto scrolled = auditOf(s, shown, plain);
        EXPECT_TRUE(scrolled.empty()) << what << " scrolled to its end" << joined(scrolled);
      }
      if (size == 200) {
        // Reached after the lists were scrolled, so the picture shows their ends. Screen and
        // device are both in the name, which keeps one run's pictures from replacing each other.
        std::filesystem::create_directories("/tmp/qmv-shots");
        s.phone.platform->stage().saveScreenshot(
            "/tmp/qmv-shots/text-200-" + std::string(screen.name) + "-" + GetParam() + ".png");
      }
    }
  }
}

TEST_P(TextSizeScreens, RowsAndBubblesGrowWithTheTextAndTheListsStillScroll) {
  // The phone lives just as long as one call, so heights and the scroll range go out by value. The
  // temporary Shown is gone after its line, but the table it pointed to belongs to the scene.
  // front() needs a screen that lists a table.
  const auto rowHeights = [&](int size, Shown (*show)(SizedPhone&)) {
    SizedPhone s(GetParam(), size);
    engine::TableView& table = *show(s).tables.front();
    std::vector<double> heights;
    for (std::size_t i = 0; i < table.numRows(); ++i) heights.push_back(table.rowHeight(i));
    return std::pair{heights, table.maxScrollOffset()};
  };
  for (const auto show : {therapistList, conversationWithAnswers}) {
    const auto [plain, plainScroll] = rowHeights(100, show);
    const auto [large, largeScroll] = rowHeights(200, show);
    // Heights are compared by index, so both sizes must have the same rows; with fewer at 200 the
    // loop below would read past the end of large.
    ASSERT_EQ(plain.size(), large.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
      // Margins need not grow with the letters, so the bar is 1.5 and not 2: a row 60 high at 100
      // has to pass 90 at 200.
      EXPECT_GT(large[i], plain[i] * 1.5) << "row " << i;
    }
    EXPECT_GT(largeScroll, plainScroll);
  }
}

// Typed lines past what the box shows scroll it; the line under the caret stays in the box, and
// the box stays on the screen below the conversation's top bar.
TEST_P(TextSizeScreens, TheComposersLastLineStaysInViewAtEverySize) {
  for (const int size : engine::kTextSizeSteps) {
    SizedPhone s(GetParam(), size);
    openConversation(s);
    InputPanel& input = conversation(s).inputPanel();
    const engine::Bounds field = input.inputTextField().contentBounds();
    auto& stage = s.phone.platform->stage();
    // The tap lands on the field, 10 units in and half way down, and half a second later the focus
    // is expected in inputTextBox(), which is asked for separately.
    stage.touch(engine::TouchPhase::Began, field.x + 10, field.y + field.height / 2);
    stage.touch(engine::TouchPhase::Ended, field.x + 10, field.y + field.height / 2);
    s.phone.advance(500);
    engine::TextInput& box = input.inputTextBox();
    ASSERT_TRUE(box.hasFocus()) << size;
    box.typeText("Hola Lucía\nSofía practised\nher sounds\nevery night\nfifth\nsixth line");
    s.phone.advance(300);

    // caretBox() answers in the text's own coordinates, so the box's position and textOrigin() are
    // added to reach the stage: with the box at 400, an origin of -60 and a caret at 100, the
    // caret's top is 440. It is given the text and wrap width as drawn, or the lines could break
    // elsewhere.
    const auto caret = stage.graphics().caretBox(box.displayText(), box.textStyle(),
                                                 box.wrapWidth(), box.cursor());
    const engine::Bounds at = box.contentBounds();
    const engine::Bounds area = box.textArea();
    const double caretTop = at.y + box.textOrigin().y + caret.y;
    EXPECT_GE(caretTop, at.y + area.y - 0.5) << size;
    EXPECT_LE(caretTop + caret.height, at.y + area.y + area.height + 0.5) << size;
    EXPECT_LE(at.y + at.height, stage.contentHeight()) << size;
    const engine::Bounds bar = conversation(s).topBarGroup().contentBounds();
    EXPECT_GE(at.y, bar.y + bar.height) << size << ": the box stays below the top bar";
    EXPECT_EQ(box.textStyle().fontSize, box.fontSize()) << size;
  }
}

// The holiday questions and the promotion's paragraph, longer than their boxes at the largest
// size, show a bar that says more is below, and a reader hears that they scroll and scrolls them;
// at the plain size they fit and say nothing of it.
TEST_P(TextSizeScreens, WhatScrollsShowsAndSaysThatMoreIsBelow) {
  // hint must be called first, as it also opens the screen; element and offset just look up what
  // is there. All three are function pointers, so the lambdas can capture nothing and reach the
  // scene through s.
  struct Box {
    const char* name;
    const engine::ScrollHint* (*hint)(SizedPhone&);
    engine::DisplayObject* (*element)(SizedPhone&);
    double (*offset)(SizedPhone&);
  };
  const Box boxes[] = {
      {"holiday questions",
       [](SizedPhone& s) {
         signature(s);
         return dynamic_cast<SignatureScene*>(s.scene(app::scene::kSignature))
             ->questions()
             ->list()
             .scrollHint();
       },
       [](SizedPhone& s) -> engine::DisplayObject* {
         return &dynamic_cast<SignatureScene*>(s.scene(app::scene::kSignature))
                     ->questions()
                     ->list()
                     .view();
       },
       [](SizedPhone& s) {
         return dynamic_cast<SignatureScene*>(s.scene(app::scene::kSignature))
             ->questions()
             ->list()
             .scrollOffset();
       }},
      {"promotion",
       [](SizedPhone& s) {
         promotion(s);
         return &dynamic_cast<MessagesScene*>(s.scene(app::scene::kMessages))
                     ->promotion()
                     .paragraphHint();
       },
       [](SizedPhone& s) -> engine::DisplayObject* {
         return &dynamic_cast<MessagesScene*>(s.scene(app::scene::kMessages))->promotion().group();
       },
       [](SizedPhone& s) {
         // The paragraph moves up as it scrolls, so its y falls below zero; the sign is turned to
         // give an offset that grows, 40 for a y of -40.
         return -dynamic_cast<MessagesScene*>(s.scene(app::scene::kMessages))
                     ->promotion()
                     .paragraph()
                     .y();
       }},
  };
  for (const Box& box : boxes) {
    for (const int size : {100, 200}) {
      SizedPhone s(GetParam(), size);
      const engine::ScrollHint* hint = box.hint(s);
      ASSERT_NE(hint, nullptr) << box.name;
      const bool scrolls = size == 200;
      EXPECT_EQ(hint->scrolls(), scrolls) << box.name << " at " << size;
      EXPECT_EQ(hint->bar().isVisible(), scrolls) << box.name << " at " << size;
      engine::DisplayObject& element = *box.element(s);
      const engine::AccessibleElement spoken = engine::describe(element);
      EXPECT_EQ(
          spoken.description.find(app::scrollNote(core::Language::English)) != std::string::npos,
          scrolls)
          << box.name << " at " << size;
      if (!scrolls) continue;
      // Read before the scroll, because the hint's bar moves with it. The half second afterwards
      // gives the scroll time to run before offset and bar are compared.
      const double barTop = hint->bar().y();
      EXPECT_TRUE(engine::performAccessibleAction(element, engine::AccessibleAction::ScrollDown))
          << box.name;
      s.phone.advance(500);
      EXPECT_GT(box.offset(s), 0) << box.name << ": the reader scrolled it";
      EXPECT_GT(hint->bar().y(), barTop) << box.name << ": the bar follows";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Phones, TextSizeScreens, ::testing::Values("iphone", "android"));

// The size in effect: the profile's step, the run's own over it, and a new pick over both; the
// shown screen is built again at a change, on the loop's next turn.
TEST(TextSizeSetting, TheRunsSizeWinsUntilTheReaderPicksAndAChangeRebuildsTheShownScreen) {
  MessagesTestPhone phone;
  registerScenes(*phone.app);
  auto& setting = phone.app->textSize();
  auto& stage = phone.platform->stage();
  EXPECT_EQ(setting.step(), 100);
  phone.setProfile({{"textSize", 150}});
  EXPECT_EQ(setting.step(), 150);
  setting.setForRun(200);
  EXPECT_EQ(setting.step(), 200);
  EXPECT_EQ(stage.textSize(), 200);
  EXPECT_EQ(phone.profile()["textSize"], 150) << "the run's size is not kept";

  phone.platform->scenes().gotoScene(app::scene::kMenu, {engine::SceneEffect::None, 0});
  phone.run();
  // Kept for comparing addresses alone: once the rebuild has replaced the scene, this pointer must
  // not be followed.
  const auto* before = phone.platform->scenes().loadedScene(app::scene::kMenu);
  // set() both stores the step and ends the run's size: the run had 200, and step() now gives 125.
  // The stage takes the new size at once, while the scene waits for the loop.
  setting.set(125);
  EXPECT_EQ(phone.profile()["textSize"], 125);
  EXPECT_EQ(setting.step(), 125);
  EXPECT_EQ(stage.textSize(), 125);
  EXPECT_EQ(phone.platform->scenes().loadedScene(app::scene::kMenu), before) << "not yet";
  phone.run();
  EXPECT_NE(phone.platform->scenes().loadedScene(app::scene::kMenu), before);
  EXPECT_EQ(phone.platform->scenes().currentScene(), app::scene::kMenu);

  const auto* rebuilt = phone.platform->scenes().loadedScene(app::scene::kMenu);
  setting.set(130);  // no step
  setting.set(125);  // the same step
  phone.run();
  EXPECT_EQ(phone.platform->scenes().loadedScene(app::scene::kMenu), rebuilt);
  EXPECT_EQ(phone.profile()["textSize"], 125);

  // A screen out of sight is built again too, and stays out of sight.
  phone.platform->scenes().registerScene("elsewhere",
                                         [] { return std::make_unique<engine::Scene>(); });
  phone.platform->scenes().gotoScene("elsewhere", {engine::SceneEffect::None, 0});
  setting.set(150);
  phone.run();
  EXPECT_NE(phone.platform->scenes().loadedScene(app::scene::kMenu), rebuilt);
  EXPECT_EQ(phone.platform->scenes().currentScene(), "elsewhere");
  testing::MenuScreenDriver login(stage);
  EXPECT_FALSE(login.field("username").isOnStage() &&
               login.field("username").parent()->isVisible());
}

// A screen built again for a new size keeps what was typed and not sent, on the login card and in
// the composer; only a password comes back empty.
TEST(TextSizeSetting, TypedTextOutlivesTheRebuildButAPasswordDoesNot) {
  SizedPhone s("iphone", 100);
  s.go(app::scene::kMenu);
  testing::MenuScreenDriver(s.phone.platform->stage()).field("username").enterText("ana.pena");
  testing::MenuScreenDriver(s.phone.platform->stage()).field("password").enterText("demo1234");
  // The login scene stays loaded when the conversation opens, so one change of size rebuilds both
  // with text still in them.
  openConversation(s);
  conversation(s).inputPanel().inputTextBox().enterText("Hola Lucía, half a");

  s.phone.app->textSize().set(175);
  s.phone.run();
  // Made anew after the rebuild, as is composer below, so that both look into the new scenes.
  testing::MenuScreenDriver login(s.phone.platform->stage());
  EXPECT_EQ(login.field("username").text(), "ana.pena");
  EXPECT_EQ(login.field("password").text(), "");
  InputPanel& composer = conversation(s).inputPanel();
  EXPECT_EQ(composer.inputTextBox().text(), "Hola Lucía, half a");
  EXPECT_EQ(composer.textToSend(), "Hola Lucía, half a") << "the screen heard it as typing";
  EXPECT_EQ(composer.inputTextBox().fontSize(), conversation(s).layout().fontSize);
}

// After the language, the first start asks for the size in the chosen language's form.
TEST(TextSizeSetting, AskedAfterTheLanguageInItsForm) {
  const struct {
    int languageButton;
    const char* title;
  } cases[] = {{0, "Text size"}, {1, "Tamaño del texto"}};
  for (const auto& c : cases) {
    MessagesTestPhone phone;
    registerScenes(*phone.app);
    phone.setProfile({{"langPreference", ""}});
    phone.app->updateCheck().checkForLangPreference();
    const auto* language = phone.alertTitled("Language/Idioma");
    ASSERT_NE(language, nullptr);
    phone.platform->alerts().press(language->id, c.languageButton);
    phone.run();
    const auto* size = phone.alertTitled(c.title);
    ASSERT_NE(size, nullptr) << c.title;
    EXPECT_EQ(size->buttons,
              (std::vector<std::string>{"100 %", "125 %", "150 %", "175 %", "200 %"}));
    // Buttons count from 0, so 3 is 175 %. The pick reaches the profile and the stage without
    // another run of the loop.
    phone.platform->alerts().press(size->id, 3);
    EXPECT_EQ(phone.profile()["textSize"], 175);
    EXPECT_EQ(phone.platform->stage().textSize(), 175);
  }
  MessagesTestPhone phone;
  phone.app->textSize().ask();
  const auto* both = phone.alertTitled("Text size/Tamaño del texto");
  ASSERT_NE(both, nullptr) << "before a language is chosen, both";
  EXPECT_EQ(both->message, "How large should the texts be?\n¿De qué tamaño quiere los textos?");
  phone.platform->alerts().cancel(both->id);
  EXPECT_EQ(phone.platform->stage().textSize(), 100) << "a dismissal changes nothing";
}

}  // namespace
}  // namespace qmv::scenes
