// The apps promotion: the daily limit that every screen shares, the panel on the conversation
// list, its store and apps buttons, and its paragraphs.
#include "scenes/messages/promotion_panel.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "app/daily_promotion.h"
#include "core/profile_store.h"
#include "engine/accessibility.h"
#include "engine/image.h"
#include "engine/stage.h"
#include "engine/text.h"
#include "messages_test_phone.h"
#include "register_scenes.h"
#include "scenes/messages/messages_scene.h"
#include "scenes/messages/promotion_text.h"
#include "support/fake_keychain.h"
#include "support/signature_driver.h"
#include "support/temp_dir.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;

// Times here are milliseconds, while the profile keeps lastAdShownDate in whole seconds. That is
// why the expectations divide by 1000, and why the checks around the day's edge move in steps of
// 1000: a smaller step could vanish in the rounding.
constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kDay = 24 * kHour;

TEST(DailyPromotionTest, DueOnANewProfileThenOnlyADayAfterTheLastShowing) {
  qmv::testing::TempDir dir;
  qmv::testing::FakeKeychain keychain;
  core::ProfileStore profiles(dir.path(), keychain);
  const std::int64_t nine = 1'700'000'000'000;
  // Loads the profile at each call, so every expectation sees what takeDailyPromotion has saved by
  // then.
  const auto stored = [&] { return profiles.loadGameData()["lastAdShownDate"]; };

  EXPECT_TRUE(app::takeDailyPromotion(profiles, nine)) << "never shown";
  EXPECT_EQ(stored(), nine / 1000);
  struct Check {
    std::int64_t at;
    bool due;
  };
  // The rows run in this order against one profile, and each depends on what the rows before it
  // stored. The fourth is due and moves the stored date to a day and a second after nine; the
  // fifth comes one second later and is refused because of that new date. With the fourth row
  // gone, the fifth would be due.
  const Check checks[] = {
      {nine + kDay - 1000, false},  // within the day
      {nine - 3 * kHour, false},    // the clock set back
      {nine + kDay, false},         // exactly a day is not yet past
      {nine + kDay + 1000, true},   // the first check after the day
      {nine + kDay + 2000, false},  // which starts a new day
  };
  for (const auto& check : checks) {
    EXPECT_EQ(app::takeDailyPromotion(profiles, check.at), check.due) << check.at - nine;
  }
  // Refused checks leave the date alone. The stored value is 1'700'000'000 + 86'400 + 1 =
  // 1'700'086'401, from the fourth row; had the refused fifth row written its time, it would end
  // in 402.
  EXPECT_EQ(stored(), (nine + kDay + 1000) / 1000);

  // The check below passes nine, which lies before the last showing and would be refused against a
  // stored number. It is due only because a string counts as no date at all.
  auto profile = profiles.loadGameData();
  profile["lastAdShownDate"] = "yesterday";
  profiles.saveGameData(profile);
  EXPECT_TRUE(app::takeDailyPromotion(profiles, nine)) << "a value that is no time";
}

// A phone with one therapist on its backend and the conversation list ready to open. show() opens
// the list but leaves the backend's answers waiting, so a test decides when the unread counts
// arrive: it calls phone.backend.serve(), then phone.advance(250) to let the panel finish its
// slide.
class TherapistList {
 public:
  explicit TherapistList(const std::string& device = "iphone") : phone(device) {
    registerScenes(*phone.app);
    // An empty scene to go to, so that a test can leave the list and have it appear a second time.
    phone.platform->scenes().registerScene("elsewhere",
                                           [] { return std::make_unique<engine::Scene>(); });
    auto profile = phone.profile();
    // Without the erase, the first check would depend on whatever date the test phone's profile
    // starts with.
    profile.erase("lastAdShownDate");  // a new installation
    phone.app->profiles().saveGameData(profile);
    phone.backend.add("TherapistFile", {{"ID", 12}, {"parentIDs", {"Ana Peña", 501}}});
  }
  void show(const std::string& lang = "english") {
    phone.setProfile({{"therapistID", 12}, {"name", "Lucía Ramírez"}, {"langPreference", lang}});
    goTo("Messages");
  }
  void goTo(const std::string& scene) {
    phone.platform->scenes().gotoScene(scene, {engine::SceneEffect::None, 0});
    phone.run();
  }
  // Messages must be loaded, as the result of the cast is used without a check. The panel is
  // looked up anew at each call, so it belongs to the scene that is loaded now.
  PromotionPanel& panel() {
    return dynamic_cast<MessagesScene*>(phone.platform->scenes().loadedScene("Messages"))
        ->promotion();
  }
  void tap(const engine::DisplayObject& object) {
    qmv::testing::SignatureDriver(phone.platform->stage()).tap(object);
    phone.run();
  }
  // A push while the list shows: the counts are fetched again and its alert is closed.
  void pushArrives() {
    phone.platform->events().emitNotification(
        {engine::Notification::Kind::Remote, "", "Ana sent you a message"});
    phone.backend.serve();
    // The alert is closed only if there is one. Left open, it would still be up when the test goes
    // on to look at the panel.
    if (const auto* alert = phone.alertTitled("New Message")) {
      phone.platform->alerts().press(alert->id, 0);
    }
  }
  double height() const { return phone.platform->stage().contentHeight(); }
  // True only for a panel at rest on the bottom edge: with a clip three quarters of the stage
  // high, y must equal a quarter of the height. The comparison is exact, so a panel still sliding
  // does not count.
  bool inView(PromotionPanel& panel) {
    return panel.isShown() && panel.group().isVisible() &&
           panel.group().y() == height() - panel.group().clip()->height;
  }

  qmv::testing::MessagesTestPhone phone;
};

TEST(PromotionPanelTest, ComesWithTheFirstUnreadCountsAndOnceADay) {
  TherapistList list;
  list.show();
  EXPECT_FALSE(list.panel().isShown()) << "before the unread counts";
  EXPECT_FALSE(list.panel().group().isVisible());
  list.phone.backend.serve();
  list.phone.advance(250);
  EXPECT_TRUE(list.inView(list.panel()));
  EXPECT_DOUBLE_EQ(list.panel().group().clip()->height, list.height() * 0.75);
  EXPECT_EQ(list.phone.profile()["lastAdShownDate"],
            list.phone.platform->manualLoop().now() / 1000);

  list.tap(list.panel().closeButton());
  list.phone.advance(250);
  EXPECT_FALSE(list.panel().isShown());
  EXPECT_GE(list.panel().group().y(), list.height());
  list.goTo("elsewhere");
  list.goTo("Messages");
  list.phone.backend.serve();
  EXPECT_FALSE(list.panel().isShown()) << "again within the day";

  // A refresh of the counts within the day takes an open panel away at once.
  list.phone.advance(kDay + 1000);
  list.pushArrives();
  list.phone.advance(250);
  ASSERT_TRUE(list.inView(list.panel())) << "the first check after the day";
  list.pushArrives();
  EXPECT_FALSE(list.panel().isShown());
  EXPECT_FALSE(list.panel().group().isVisible());
}

// The sign-in slides the list in; its unread counts may arrive before the slide ends. The list's
// appearance must not ask for them again, or the second answer, no longer due, would take the
// day's panel away before anybody saw it.
TEST(PromotionPanelTest, StaysUpWhenTheFirstCountsCameWhileTheListSlidIn) {
  TherapistList list;
  list.phone.backend.add("Message", {{"parentReceiverID", 12},
                                     {"parentSenderID", 501},
                                     {"read", false},
                                     {"MDate", "2999-01-01"},
                                     {"text", "Hola"}});
  list.phone.setProfile(
      {{"therapistID", 12}, {"name", "Lucía Ramírez"}, {"langPreference", "english"}});
  list.phone.platform->scenes().gotoScene("Messages", {engine::SceneEffect::SlideDown, 500});
  // Served before any of the slide's 500 ms have passed, so the counts arrive while the list is
  // still coming in.
  list.phone.backend.serve();
  ASSERT_TRUE(list.panel().isShown());
  list.phone.advance(500);
  // Answers whatever the list may have asked for when its slide ended. Without this line a second
  // request would stay unanswered and the panel would be up either way; the count of queries below
  // then shows that none was sent.
  list.phone.backend.serve();
  EXPECT_TRUE(list.inView(list.panel()));
  EXPECT_EQ(list.phone.backend.sent(qmv::testing::Match::query("Message")).size(), 1u);
}

// The broadcasts come up over the list that a sign-in opens, often once the day's panel is up:
// coming back to the list asks for the counts again, and must not take that panel away unseen.
TEST(PromotionPanelTest, StaysOpenWhenTheListComesBackFromAnotherScreen) {
  TherapistList list;
  list.phone.backend.add("Message", {{"parentReceiverID", 12},
                                     {"parentSenderID", 501},
                                     {"read", false},
                                     {"MDate", "2999-01-01"},
                                     {"text", "Hola"}});
  list.show();
  list.phone.backend.serve();
  list.phone.advance(250);
  ASSERT_TRUE(list.inView(list.panel()));
  list.goTo("elsewhere");
  list.goTo("Messages");
  list.phone.backend.serve();
  list.phone.advance(250);
  EXPECT_EQ(list.phone.backend.sent(qmv::testing::Match::query("Message")).size(), 2u)
      << "the counts are asked again on the way back";
  EXPECT_TRUE(list.inView(list.panel()));
  list.tap(list.panel().closeButton());
  list.phone.advance(250);
  EXPECT_FALSE(list.panel().isShown()) << "the panel kept open closes with its button";
}

TEST(PromotionPanelTest, StoreButtonsOpenTheirPagesAndTheStoreButtonClosesThePanel) {
  struct Phone {
    const char* device;
    const char* promoted;
    const char* maker;
  };
  for (const Phone& each :
       {Phone{"iphone", "https://store.test/ios/drovik", "https://store.test/ios/maker"},
        Phone{"android", "https://store.test/android/drovik",
              "https://store.test/android/maker"}}) {
    SCOPED_TRACE(each.device);
    TherapistList list(each.device);
    list.show();
    list.phone.backend.serve();
    list.phone.advance(250);
    ASSERT_TRUE(list.panel().isShown());
    list.tap(list.panel().storeButton());
    // Compares the whole list, so the tap must open the promoted page and nothing else.
    EXPECT_EQ(list.phone.platform->system().openedUrls(), std::vector<std::string>{each.promoted});
    list.phone.advance(250);
    EXPECT_FALSE(list.panel().isShown());
    EXPECT_GE(list.panel().group().y(), list.height());

    // The panel is already below the stage, so the apps button must work without it. If this tap
    // did nothing, the last address would still be the promoted one and the check would fail.
    list.tap(list.panel().appsButton());
    EXPECT_EQ(list.phone.platform->system().openedUrls().back(), each.maker);
    EXPECT_DOUBLE_EQ(list.panel().appsButton().width(),
                     list.phone.platform->stage().contentWidth() / 5);
  }
}

// Counts runs of characters between white space, so a dash standing alone counts as a word.
std::size_t words(const std::string& text) {
  std::istringstream in(text);
  std::size_t n = 0;
  for (std::string word; in >> word;) ++n;
  return n;
}

TEST(PromotionPanelTest, EachParagraphPresentsDrovikInEightyToNinetyWordsAndFiveSentences) {
  for (const auto language : {core::Language::English, core::Language::Spanish}) {
    const std::string text = promotionParagraph(language);
    SCOPED_TRACE(text);
    EXPECT_GE(words(text), 80u);
    EXPECT_LE(words(text), 90u);
    // A mark ends a sentence only before white space or the end of the text, so a point inside a
    // number or an address does not split one. Each piece keeps its mark, and the space after it
    // opens the next piece.
    const std::regex sentenceEnd(R"([.!?](\s|$))");
    std::vector<std::string> sentences;
    std::size_t start = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), sentenceEnd);
         it != std::sregex_iterator(); ++it) {
      const std::size_t end = it->position() + 1;
      sentences.push_back(text.substr(start, end - start));
      start = end;
    }
    ASSERT_EQ(sentences.size(), 5u);
    // What follows the last mark may only be spaces; words without a closing mark would otherwise
    // go uncounted as a sentence.
    EXPECT_EQ(text.substr(start).find_first_not_of(' '), std::string::npos)
        << "text after the last";
    EXPECT_NE(sentences.front().find("Drovik"), std::string::npos);
    EXPECT_NE(sentences.back().find("Drovik"), std::string::npos) << "named once more at the end";
  }
}

TEST(PromotionPanelTest, SpeaksSpanishToSpanishReadersAndEnglishToEveryoneElse) {
  struct Case {
    const char* langPreference;
    core::Language shown;
    const char* label;
  };
  // The last row has no preference set and must read as English.
  for (const Case& c : {Case{"spanish", core::Language::Spanish, "Ver en la Tienda"},
                        Case{"english", core::Language::English, "View in App Store"},
                        Case{"", core::Language::English, "View in App Store"}}) {
    for (const char* device : {"iphone", "android"}) {
      SCOPED_TRACE(std::string(c.langPreference) + " on " + device);
      TherapistList list(device);
      list.show(c.langPreference);
      list.phone.backend.serve();
      list.phone.advance(250);
      EXPECT_EQ(list.panel().paragraph().text(), promotionParagraph(c.shown));
      EXPECT_EQ(list.panel().storeLabel().text(), c.label);
      const engine::Bounds paragraph = list.panel().paragraph().contentBounds();
      // The paragraph may fill half of the panel, which is 0.375 of the stage height. Since y
      // grows downwards, the next check keeps its lower edge above the store button.
      EXPECT_LE(paragraph.height, list.height() * 0.75 / 2) << "fits its box";
      EXPECT_LT(paragraph.y + paragraph.height, list.panel().storeButton().contentBounds().y);
    }
  }
}

// The panel covers the list as an alert would: a reader's focus goes to it and its picture is
// described; once it has slid away the reader neither finds it below the screen nor stays on it.
TEST(PromotionPanelTest, HoldsTheReadersFocusWhileItIsUp) {
  TherapistList list;
  list.show("spanish");
  list.phone.backend.serve();
  list.phone.advance(250);
  ASSERT_TRUE(list.inView(list.panel()));
  const engine::Stage& stage = list.phone.platform->stage();
  EXPECT_EQ(engine::accessibleFocus(stage), &list.panel().group());
  const auto inPanel = engine::accessibleChildren(stage, &list.panel().group());
  std::vector<std::string> names;
  for (const auto& element : inPanel) names.push_back(engine::describe(*element).name);
  // Top to bottom: the close button in the corner, the picture, the store button.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "Cerrar");
  EXPECT_EQ(names[1].rfind("Drovik, juegos de terapia para niños", 0), 0u) << names[1];
  EXPECT_EQ(names[2], "Ver en la Tienda");
  EXPECT_EQ(engine::describe(list.panel().group()).description, list.panel().paragraph().text());

  list.tap(list.panel().closeButton());
  list.phone.advance(250);
  EXPECT_EQ(engine::accessibleFocus(stage), nullptr);
  for (const auto& element : engine::accessibleChildren(stage, nullptr)) {
    EXPECT_NE(element.get(), &list.panel().group()) << "a closed panel is no element";
  }
}

}  // namespace
}  // namespace qmv::scenes
