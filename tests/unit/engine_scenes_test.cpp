/*
 * Checks how the scene manager changes between two journal-keeping scenes on a headless phone
 * whose clock moves by hand. The fixture registers a factory for each scene; gotoScene builds a
 * scene through it on the first visit, and the phases it then calls append lines to one shared
 * journal. Tests advance the loop to carry an effect along, then compare the journal in order or
 * look at the stage root, where each built scene has one view. The journal grows until take()
 * empties it, so a test empties it before a step it wants to judge alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/qt/headless_platform.h"
#include "engine/shapes.h"
#include "engine_test_assets.h"

namespace qmv::engine {
namespace {

// Writes every phase it goes through into one journal shared by all scenes of a test.
class JournalScene : public Scene {
 public:
  JournalScene(std::string name, std::vector<std::string>& journal)
      : name_(std::move(name)), journal_(journal) {}
  void create(Group& view, const std::any&) override {
    view.newRect(160, 300, 320, 600);
    note("create");
  }
  void show(ScenePhase phase, Group&, const std::any& params) override {
    // The pointer form of any_cast gives null instead of throwing when the params hold no int, so
    // a visit without params logs "menu will show" and one with 7 logs "Messages will show 7".
    const auto* viewID = std::any_cast<int>(&params);
    note(std::string(phase == ScenePhase::Will ? "will" : "did") + " show" +
         (viewID ? " " + std::to_string(*viewID) : ""));
  }
  void hide(ScenePhase phase, Group&) override {
    note(std::string(phase == ScenePhase::Will ? "will" : "did") + " hide");
  }
  void destroy(Group&) override { note("destroy"); }

 private:
  void note(const std::string& what) { journal_.push_back(name_ + " " + what); }
  std::string name_;
  std::vector<std::string>& journal_;
};

class ScenesTest : public ::testing::Test {
 protected:
  ScenesTest() {
    for (const std::string name : {"menu", "Messages"}) {
      // The factory keeps its own copy of the name, since the loop variable is gone by the time a
      // first visit calls it.
      scenes.registerScene(name, [this, name] {
        ++builds;
        return std::make_unique<JournalScene>(name, journal);
      });
    }
  }
  std::vector<std::string> take() { return std::exchange(journal, {}); }

  testing::TestAssets assets;
  // Built from the asset folder, so it must stay declared after assets; loop and scenes below
  // refer into it and must follow it in turn.
  HeadlessPlatform phone{assets.dir()};
  ManualLoop& loop = phone.manualLoop();
  SceneManager& scenes = phone.scenes();
  std::vector<std::string> journal;
  int builds = 0;
};

TEST_F(ScenesTest, PhasesRunInOrderAndScenesAreBuiltOnce) {
  scenes.gotoScene("menu");
  EXPECT_EQ(take(), (std::vector<std::string>{"menu create", "menu will show", "menu did show"}));

  scenes.gotoScene("Messages", {SceneEffect::Fade, 400, 7});
  EXPECT_EQ(take(), (std::vector<std::string>{"Messages create", "menu will hide",
                                              "Messages will show 7"}));
  loop.advance(399);
  EXPECT_TRUE(journal.empty());
  // The fade lasts 400 ms: at 399 both closing phases are still owed, and the last millisecond
  // brings them.
  loop.advance(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"menu did hide", "Messages did show 7"}));

  scenes.gotoScene("menu", {SceneEffect::SlideDown, 300, {}});
  loop.advance(300);
  EXPECT_EQ(take(), (std::vector<std::string>{"Messages will hide", "menu will show",
                                              "Messages did hide", "menu did show"}));
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(scenes.currentScene(), "menu");
}

TEST_F(ScenesTest, EachEffectCompletesAndLeavesOnlyTheNewSceneShown) {
  scenes.gotoScene("menu");
  Group& root = phone.stage().root();
  for (const SceneEffect effect :
       {SceneEffect::Fade, SceneEffect::SlideUp, SceneEffect::SlideDown, SceneEffect::None}) {
    const std::string next = scenes.currentScene() == "menu" ? "Messages" : "menu";
    scenes.gotoScene(next, {effect, 500, {}});
    loop.advance(250);
    // At 250 of 500 ms a fade or slide is still under way, while None has already finished.
    EXPECT_EQ(scenes.changing(), effect != SceneEffect::None);
    loop.advance(250);
    EXPECT_FALSE(scenes.changing());
    EXPECT_EQ(journal.back(), next + " did show");
    ASSERT_EQ(root.numChildren(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      const DisplayObject& view = root.child(i);
      const bool isNext = i == 1;  // the incoming view comes to the front
      // The same two views serve all four passes, so each effect must put alpha and y back for the
      // next one.
      EXPECT_EQ(view.isVisible(), isNext);
      EXPECT_EQ(view.alpha(), 1);
      EXPECT_EQ(view.y(), 0);
    }
  }
}

TEST_F(ScenesTest, SlideUpBringsTheSceneFromBelow) {
  scenes.gotoScene("menu");
  scenes.gotoScene("Messages", {SceneEffect::SlideUp, 500, {}});
  const DisplayObject& incoming = phone.stage().root().child(1);
  EXPECT_EQ(incoming.y(), phone.stage().contentHeight());
  loop.advance(250);
  EXPECT_GT(incoming.y(), 0);
  EXPECT_LT(incoming.y(), phone.stage().contentHeight());
}

TEST_F(ScenesTest, GoingToTheShownSceneIsHarmless) {
  scenes.gotoScene("menu");
  take();
  scenes.gotoScene("menu", {SceneEffect::Fade, 500, {}});
  loop.advance(1000);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(phone.stage().root().child(0).isVisible());
}

TEST_F(ScenesTest, AChangeDuringAnEffectEndsThatEffectFirst) {
  scenes.gotoScene("menu");
  scenes.gotoScene("Messages", {SceneEffect::Fade, 500, {}});
  take();
  scenes.gotoScene("menu", {SceneEffect::None, 0, {}});
  // The fade is cut short with its two closing phases before the new change begins; with effect
  // None that change then goes through its own four phases without the clock moving.
  EXPECT_EQ(take(),
            (std::vector<std::string>{"menu did hide", "Messages did show", "Messages will hide",
                                      "menu will show", "Messages did hide", "menu did show"}));
  loop.advance(1000);
  EXPECT_TRUE(journal.empty());
}

TEST_F(ScenesTest, RemovedSceneIsDestroyedAndBuiltAgainOnTheNextVisit) {
  scenes.gotoScene("menu");
  scenes.gotoScene("Messages");
  scenes.removeScene("Messages");  // shown: refused
  EXPECT_NE(scenes.loadedScene("Messages"), nullptr);
  scenes.removeScene("menu");
  EXPECT_EQ(scenes.loadedScene("menu"), nullptr);
  EXPECT_EQ(phone.stage().root().numChildren(), 1u);
  scenes.gotoScene("menu");
  // Two builds for the first visits and a third for menu, whose instance went with its removal.
  EXPECT_EQ(builds, 3);
  EXPECT_NE(std::find(journal.begin(), journal.end(), "menu destroy"), journal.end());
}

TEST_F(ScenesTest, RemovingTheSceneThatIsSlidingAwayEndsTheChangeFirst) {
  scenes.gotoScene("menu");
  scenes.gotoScene("Messages", {SceneEffect::SlideDown, 1000, {}});
  loop.advance(300);
  take();
  scenes.removeScene("menu");
  EXPECT_EQ(take(),
            (std::vector<std::string>{"menu did hide", "Messages did show", "menu destroy"}));
  EXPECT_FALSE(scenes.changing());
  loop.advance(2000);  // nothing left that refers to the removed scene
  EXPECT_EQ(scenes.currentScene(), "Messages");
}

}  // namespace
}  // namespace qmv::engine
