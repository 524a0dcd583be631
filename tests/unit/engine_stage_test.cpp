/*
 * Exercises the stage from text measuring through touch delivery to rendered pixels, on a headless
 * phone whose clock and touches the tests drive. Touches are offered from the front object to the
 * ones behind it until a listener returns true, and the object that took the beginning then
 * receives the rest of that touch. The touch tests record listener calls as lines of text and
 * compare them in order. The rendering tests save a PNG, load it back and probe single pixels,
 * multiplying stage units by three.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/log.h"
#include "engine/qt/headless_platform.h"
#include "engine/shapes.h"
#include "engine/text.h"
#include "engine_test_assets.h"

namespace qmv::engine {
namespace {

using testing::loadPicture;
using testing::TestAssets;

class StageTest : public ::testing::Test {
 protected:
  TestAssets assets;
  HeadlessPlatform phone{assets.dir(), "iphone"};
  Stage& stage = phone.stage();
  Group& root = stage.root();
};

TEST_F(StageTest, TextWrapsAtItsWidthAndGrowsWithMoreText) {
  // A width of 0 means no wrapping, so this text is as wide as its letters. The other two report
  // the 200 they were given, even when the words fill less.
  Text* line = root.newText({"Hello", 0, 0, 0, {16, false, TextAlign::Left}, colors::black});
  Text* shortText = root.newText({"Hello", 0, 0, 200, {16, false, TextAlign::Left}, colors::black});
  Text* longText = root.newText(
      {"Hello there, this is a long message that cannot fit on one line of two hundred units",
       0,
       0,
       200,
       {16, false, TextAlign::Left},
       colors::black});

  EXPECT_GT(line->width(), 0);
  EXPECT_LT(line->width(), 200);
  EXPECT_EQ(shortText->width(), 200);
  EXPECT_EQ(shortText->height(), line->height());
  EXPECT_GT(longText->height(), 2 * shortText->height());

  const double before = shortText->height();
  shortText->setText(longText->text());
  EXPECT_EQ(shortText->height(), longText->height());
  // Going back to a short text must shrink the height again, so no line count may linger from the
  // longer one.
  shortText->setText("Hi");
  EXPECT_EQ(shortText->height(), before);
}

TEST_F(StageTest, BoldAndLargerTextTakeMoreRoom) {
  const TextOptions regular{"Messages", 0, 0, 0, {16, false, TextAlign::Left}, colors::black};
  TextOptions bold = regular;
  bold.style.bold = true;
  TextOptions large = regular;
  large.style.fontSize = 32;
  const double regularWidth = root.newText(regular)->width();
  EXPECT_GT(root.newText(bold)->width(), regularWidth);
  // The factor 1.5 leaves slack, as line height need not double exactly when the font size goes
  // from 16 to 32.
  EXPECT_GT(root.newText(large)->height(), root.newText(regular)->height() * 1.5);
}

// Builds listeners that append to one shared list. They capture this, so the log must outlive any
// touch sent to them; the handles flag is what each returns, true to take the touch and false to
// pass it on.
struct TouchLog {
  std::vector<std::string> lines;
  TouchListener listener(const std::string& name, bool handles) {
    return [this, name, handles](const TouchEvent& e) {
      // Indexed by the numeric value of the phase, so the words must stay in the order of the
      // TouchPhase enumerators.
      static const char* phases[] = {"began", "moved", "ended", "cancelled"};
      lines.push_back(name + " " + phases[static_cast<int>(e.phase)]);
      return handles;
    };
  }
};

TEST_F(StageTest, TouchStaysWithTheObjectItBeganOn) {
  TouchLog log;
  // Positions are centres: the left rect covers x 0 to 100 and the right one 150 to 250, so x = 40
  // hits the first and x = 210 the second.
  Rect* left = root.newRect(50, 50, 100, 100);
  Rect* right = root.newRect(200, 50, 100, 100);
  left->setTouchListener(log.listener("left", true));
  right->setTouchListener(log.listener("right", true));

  stage.touch(TouchPhase::Began, 40, 40);
  stage.touch(TouchPhase::Moved, 210, 40);  // over the other rect: still the first one's touch
  stage.touch(TouchPhase::Ended, 210, 40);
  stage.touch(TouchPhase::Moved, 210, 40);  // a touch that has ended reaches what lies under it

  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"left began", "left moved", "left ended", "right moved"}));
}

TEST_F(StageTest, UnhandledTouchGoesToObjectsUnderneathAndToGroups) {
  TouchLog log;
  Group* panel = root.newGroup();
  Rect* back = root.newRect(50, 50, 100, 100);
  // Created after the panel, this rect would lie in front of it; moving it back puts the panel's
  // child first in line for the touch.
  back->toBack();
  Rect* front = panel->newRect(50, 50, 100, 100);
  front->setTouchListener(log.listener("front", false));
  panel->setTouchListener(log.listener("panel", false));
  back->setTouchListener(log.listener("back", true));

  // The front rect and its panel both decline, so the rect behind takes the touch, and the end
  // goes to it alone.
  stage.touch(TouchPhase::Began, 50, 50);
  stage.touch(TouchPhase::Ended, 50, 50);

  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"front began", "panel began", "back began", "back ended"}));
}

TEST_F(StageTest, HiddenTransparentAndClippedObjectsTakeNoTouch) {
  TouchLog log;
  Rect* under = root.newRect(160, 300, 320, 600);
  under->setTouchListener(log.listener("under", true));
  Rect* hidden = root.newRect(50, 50, 100, 100);
  hidden->setTouchListener(log.listener("hidden", true));
  hidden->setVisible(false);
  Rect* clear = root.newRect(50, 200, 100, 100);
  clear->setTouchListener(log.listener("clear", true));
  clear->setAlpha(0);
  Group* clipped = root.newGroup();
  clipped->setPosition(0, 400);
  clipped->setClip(Bounds{0, 0, 100, 50});
  Rect* cut = clipped->newRect(50, 50, 100, 100);  // its lower half lies outside the clip
  cut->setTouchListener(log.listener("cut", true));

  // In turn: over the hidden rect, over the transparent one, over the part that is cut off, and
  // over the part that shows. The clip is in group coordinates, so it spans y 400 to 450 on the
  // stage: 480 falls through and 420 hits.
  for (const Point p : {Point{50, 50}, Point{50, 200}, Point{50, 480}, Point{50, 420}}) {
    stage.touch(TouchPhase::Began, p.x, p.y);
    stage.touch(TouchPhase::Ended, p.x, p.y);
  }
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"under began", "under ended", "under began", "under ended",
                                      "under began", "under ended", "cut began", "cut ended"}));
}

TEST_F(StageTest, OverlayIsAboveTheRootAndFrontObjectsAboveBackOnes) {
  TouchLog log;
  Rect* a = root.newRect(50, 50, 100, 100);
  Rect* b = root.newRect(50, 50, 100, 100);
  a->setTouchListener(log.listener("a", true));
  b->setTouchListener(log.listener("b", true));
  stage.touch(TouchPhase::Began, 50, 50);
  a->toFront();
  // The earlier touches have not ended, so each new beginning carries its own id instead of
  // continuing one of them.
  stage.touch(TouchPhase::Began, 50, 50, 1);
  stage.overlay().newRect(50, 50, 100, 100)->setTouchListener(log.listener("overlay", true));
  stage.touch(TouchPhase::Began, 50, 50, 2);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"b began", "a began", "overlay began"}));
}

TEST_F(StageTest, TapNeedsTheTouchToEndNearWhereItBegan) {
  int taps = 0;
  Rect* target = root.newRect(100, 100, 200, 200);
  target->setTapListener([&](const TapEvent& e) {
    EXPECT_EQ(e.target, target);
    ++taps;
    return true;
  });
  stage.touch(TouchPhase::Began, 100, 100);
  // This end is 5 units from the start and counts as a tap. The later one, 40 units away, does
  // not, although it is still inside the target, which spans 0 to 200.
  stage.touch(TouchPhase::Ended, 104, 103);
  stage.touch(TouchPhase::Began, 100, 100);
  stage.touch(TouchPhase::Ended, 140, 100);
  EXPECT_EQ(taps, 1);
}

TEST_F(StageTest, ARemovedObjectLosesItsTouch) {
  TouchLog log;
  Rect* button = root.newRect(50, 50, 100, 100);
  button->setTouchListener([&](const TouchEvent& e) {
    log.lines.push_back("button");
    // The object is removed inside its own listener, so the stage must cope with its target
    // vanishing during delivery. The end of that touch must not fall through to the rect
    // underneath.
    if (e.phase == TouchPhase::Began) button->removeSelf();
    return true;
  });
  root.newRect(160, 300, 320, 600)->setTouchListener(log.listener("under", true));
  root.child(1).toBack();
  stage.touch(TouchPhase::Began, 50, 50);
  stage.touch(TouchPhase::Ended, 50, 50);
  EXPECT_EQ(log.lines, std::vector<std::string>{"button"});
}

TEST_F(StageTest, ImageButtonReleasesOnlyWhenTheTouchEndsOnIt) {
  assets.addImage("send.png", 20, 20, Qt::blue);
  int presses = 0, releases = 0;
  // The button covers 80 to 120 on both axes, so an end at 110 releases it and one at 200 does
  // not.
  ImageButton* send = root.newImageButton(
      {"send.png", "", 100, 100, 40, 40, [&] { ++presses; }, [&] { ++releases; }});
  stage.touch(TouchPhase::Began, 100, 100);
  EXPECT_TRUE(send->isPressed());
  stage.touch(TouchPhase::Ended, 110, 110);
  stage.touch(TouchPhase::Began, 100, 100);
  stage.touch(TouchPhase::Moved, 200, 200);
  EXPECT_FALSE(send->isPressed());
  stage.touch(TouchPhase::Ended, 200, 200);
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(releases, 1);
}

TEST_F(StageTest, MissingImageKeepsItsPlaceAndIsReported) {
  std::vector<std::string> warnings;
  const auto previous =
      log::setSink([&](log::Level, const std::string& line) { warnings.push_back(line); });
  Image* given = root.newImage({"nowhere.png", 10, 10, 64, 32, {}});
  Image* natural = root.newImage({"nowhere.png", 10, 10, 0, 0, {}});
  // The sink refers to a local vector, so the earlier one is put back before any check can leave
  // the test.
  log::setSink(previous);

  EXPECT_EQ(given->width(), 64);
  EXPECT_GT(natural->width(), 0);
  // Two images name the same missing file, yet it is reported once.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("nowhere.png"), std::string::npos);
  EXPECT_TRUE(stage.saveScreenshot(assets.output("shot.png")));
}

TEST_F(StageTest, LayerRendersAloneAtThePhonesPixelSize) {
  Group* signature = root.newGroup();
  signature->newRect(100, 100, 40, 40)->setFillColor({1, 0, 0, 1});
  root.newRect(200, 400, 40, 40)->setFillColor({0, 0, 1, 1});
  stage.overlay().newRect(300, 600, 20, 20)->setFillColor({0, 1, 0, 1});

  ASSERT_TRUE(stage.renderToPng(*signature, assets.output("saveBtn.png")));
  const QImage picture = loadPicture(assets.output("saveBtn.png"));
  // 320 units at three pixels each give 960, and 2079 pixels stand for 693 units.
  ASSERT_EQ(picture.width(), 960);
  ASSERT_EQ(picture.height(), 2079);
  EXPECT_EQ(picture.pixelColor(300, 300), QColor(255, 0, 0));  // (100, 100) at ratio 3
  EXPECT_EQ(picture.pixelColor(600, 1200).alpha(), 0);         // the other group's rect
  EXPECT_EQ(picture.pixelColor(900, 1800).alpha(), 0);         // the overlay's rect
  EXPECT_EQ(picture.pixelColor(10, 10).alpha(), 0);

  ASSERT_TRUE(stage.saveScreenshot(assets.output("screen.png")));
  const QImage screen = loadPicture(assets.output("screen.png"));
  EXPECT_EQ(screen.pixelColor(600, 1200), QColor(0, 0, 255));
  EXPECT_EQ(screen.pixelColor(900, 1800), QColor(0, 255, 0));
  // A screenshot has a white background and includes the overlay, whereas the single layer above
  // stays transparent wherever it draws nothing.
  EXPECT_EQ(screen.pixelColor(10, 10), QColor(255, 255, 255));
}

TEST_F(StageTest, RenderingFollowsGroupsClipsFramesAndTints) {
  assets.addImage("sheet.png", 20, 10, Qt::white);
  {
    // The sheet becomes two 10 by 10 frames, white on the left and black on the right, so a wrong
    // frame shows as a wrong colour.
    QImage sheet = loadPicture(assets.dir() / "sheet.png");
    for (int x = 10; x < 20; ++x)
      for (int y = 0; y < 10; ++y) sheet.setPixelColor(x, y, Qt::black);
    sheet.save(QString::fromStdString((assets.dir() / "sheet.png").string()));
  }
  Group* moved = root.newGroup();
  moved->setPosition(100, 0);
  moved->setClip(Bounds{0, 0, 20, 20});
  moved->newRect(20, 20, 40, 40)->setFillColor({1, 0, 0, 1});            // 40 wide, cut at 20
  root.newImage({"sheet.png", 20, 100, 20, 20, Bounds{10, 0, 10, 10}});  // the black half
  Image* tinted = root.newImage({"sheet.png", 60, 100, 20, 20, Bounds{0, 0, 10, 10}});
  tinted->setTint({0, 1, 0, 1});

  ASSERT_TRUE(stage.saveScreenshot(assets.output("screen.png")));
  const QImage screen = loadPicture(assets.output("screen.png"));
  // The clip moves with its group and covers x 100 to 120 on the stage: 110 is red, while 130 lies
  // in the rect but outside the clip.
  EXPECT_EQ(screen.pixelColor(3 * 110, 3 * 10), QColor(255, 0, 0));
  EXPECT_EQ(screen.pixelColor(3 * 130, 3 * 10), QColor(255, 255, 255));
  EXPECT_EQ(screen.pixelColor(3 * 20, 3 * 100), QColor(0, 0, 0));
  EXPECT_EQ(screen.pixelColor(3 * 60, 3 * 100), QColor(0, 255, 0));
}

}  // namespace
}  // namespace qmv::engine
