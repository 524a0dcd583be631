/*
 * Drives the message composer by touches, typed text and caret moves, and checks its height, its
 * scrolling and the place of its caret. The fixture signs a parent in, opens an empty conversation
 * and taps the field, so each test starts with the box in focus. Text goes in through a helper
 * that also lets the phone's clock run, because the measurements that follow depend on the new
 * layout. Caret checks convert the caret's place in the text to the screen, and one test also
 * looks for the drawn ink in a screenshot.
 */
#include <gtest/gtest.h>

#include <string>

#include "bubble_test_phone.h"
#include "engine/image.h"
#include "engine/text_input.h"
#include "picture_ink.h"
#include "scenes/conversation_view/input_panel.h"

namespace qmv::scenes {
namespace {

using testing::BubbleTestPhone;

// The composer as a parent uses it, on both phones: what is typed shows whole up to five lines,
// then scrolls, and the caret is always in view.
class Composer : public ::testing::TestWithParam<const char*> {
 protected:
  // The order counts: the conversation's query exists only once the screen is open, and it is
  // answered before the field is tapped. The 500 ms let the panel settle before a test takes its
  // first measurements.
  Composer() : phone(GetParam()) {
    phone.signInAsParent();
    phone.openAsParent();
    phone.answerEmpty();
    tap(input().inputTextField());
    phone.advance(500);
  }

  InputPanel& input() { return phone.scene().inputPanel(); }
  engine::TextInput& box() { return input().inputTextBox(); }
  // dx and dy are fractions of the object's size, so the defaults touch its middle.
  void tap(const engine::DisplayObject& object, double dx = 0.5, double dy = 0.5) {
    const auto at = object.contentBounds();
    auto& stage = phone.platform->stage();
    stage.touch(engine::TouchPhase::Began, at.x + at.width * dx, at.y + at.height * dy);
    stage.touch(engine::TouchPhase::Ended, at.x + at.width * dx, at.y + at.height * dy);
    phone.run();
  }
  // Inserts at the caret, not at the end of the text, which the caret test uses to turn "first"
  // into "firstly".
  void type(const std::string& text) {
    box().typeText(text);
    phone.advance(250);
  }
  // The caret's box on the screen.
  engine::Bounds caretOnScreen() {
    // The graphics measure the caret relative to the text's own origin, with the same style and
    // wrap width as the box. Adding the box's place and the text's origin gives screen units; the
    // origin moves up as the text scrolls, so scrolling is accounted for.
    const auto caret = phone.platform->graphics().caretBox(box().displayText(), box().textStyle(),
                                                           box().wrapWidth(), box().cursor());
    const auto at = box().contentBounds();
    const auto origin = box().textOrigin();
    return {at.x + origin.x + caret.x, at.y + origin.y + caret.y, 1, caret.height};
  }
  bool caretInView() {
    const auto caret = caretOnScreen();
    const auto at = box().contentBounds();
    const auto area = box().textArea();
    // Checks the height only, with half a unit of room at both edges for rounding.
    return caret.y >= at.y + area.y - 0.5 &&
           caret.y + caret.height <= at.y + area.y + area.height + 0.5;
  }

  BubbleTestPhone phone;
};

TEST_P(Composer, GrowsWithEveryLineUpToFiveThenScrollsWithTheCaretInView) {
  ASSERT_TRUE(box().hasFocus());
  // Height and bottom edge are taken before anything is typed, since the box has to keep this
  // bottom while it grows.
  const double oneLine = box().height();
  const double bottom = box().contentBounds().y + oneLine;
  type("Hola Lucía\nSofía practised\nher sounds\nevery night \U0001F600");
  EXPECT_DOUBLE_EQ(box().height(), box().fittingHeight()) << "four lines show whole";
  EXPECT_GT(box().height(), box().heightForLines(3));
  EXPECT_TRUE(caretInView());
  // The panel rose with the box: the table ends where it begins, the button is by the last line.
  const auto panel = input().group().contentBounds();
  const auto table = phone.table().view().contentBounds();
  // The table's top plus its height must meet the panel's top; if the table kept its old height,
  // the risen panel would cover the newest rows.
  EXPECT_NEAR(table.y + phone.table().height(), input().group().y(), 0.01);
  const auto button = input().sendButton().contentBounds();
  const auto boxOnScreen = box().contentBounds();
  EXPECT_GT(button.y + button.height / 2, boxOnScreen.y + boxOnScreen.height / 2);
  EXPECT_LT(button.y + button.height, boxOnScreen.y + boxOnScreen.height + 5);
  EXPECT_NEAR(boxOnScreen.y + boxOnScreen.height, bottom, 0.01) << "it grew upwards";
  EXPECT_NEAR(panel.y, boxOnScreen.y - 5, 0.01);

  // What a user sees: the last line's words inside the box, the caret stroke after them.
  ASSERT_TRUE(phone.shoot(std::string("composer-four-lines-") + GetParam()));
  const QImage shot(QString::fromStdString(std::string("/tmp/qmv-shots/composer-four-lines-") +
                                           GetParam() + ".png"));
  // Layout is in stage units and the picture in pixels, so every rectangle below is multiplied by
  // this ratio.
  const double ratio = phone.platform->profile().pixelRatio;
  const auto caret = caretOnScreen();
  // Runs from 6 units inside the box to the caret, at the caret's height. It stops at the caret so
  // that the stroke does not count as ink of the words.
  const QRect lastLine(static_cast<int>((boxOnScreen.x + 6) * ratio),
                       static_cast<int>(caret.y * ratio),
                       static_cast<int>((caret.x - boxOnScreen.x - 6) * ratio),
                       static_cast<int>(caret.height * ratio));
  const auto words = qmv::testing::inkIn(shot, lastLine, Qt::white);
  EXPECT_GT(words.count, 100) << "the fourth line is drawn";
  EXPECT_GT(words.colourful, 20) << "with its emoji in colour";
  // A strip 6 pixels wide at the caret, trimmed by 2 pixels at top and bottom to keep to the
  // stroke itself.
  const auto stroke = qmv::testing::inkIn(
      shot,
      QRect(static_cast<int>(caret.x * ratio) + 1, static_cast<int>(caret.y * ratio) + 2, 6,
            static_cast<int>(caret.height * ratio) - 4),
      Qt::white);
  EXPECT_GT(stroke.count, 0) << "the caret shows";

  // Makes seven lines of the four, two more than the box may show.
  type("\nfifth\nsixth\nseventh");
  EXPECT_DOUBLE_EQ(box().height(), box().heightForLines(5)) << "no higher than five lines";
  EXPECT_LT(box().height(), box().fittingHeight());
  EXPECT_LT(box().textOrigin().y, box().textArea().y) << "scrolled to the newest line";
  EXPECT_TRUE(caretInView());
}

TEST_P(Composer, TheCaretMovesByKeysAndByATouchInsideTheText) {
  type("first\nsecond\nthird\nfourth\nfifth\nsixth\nseventh");
  // The caret starts on the seventh line, so six steps up reach the first.
  for (int i = 0; i < 6; ++i) box().moveCursor(engine::CursorMove::Up);
  box().moveCursor(engine::CursorMove::LineStart);
  EXPECT_EQ(box().cursor(), 0u);
  EXPECT_TRUE(caretInView());
  EXPECT_DOUBLE_EQ(box().textOrigin().y, box().textArea().y) << "back at the first line";
  box().moveCursor(engine::CursorMove::LineEnd);
  type("ly");
  EXPECT_EQ(input().textToSend().substr(0, 8), "firstly\n");

  // A touch at the right end of the first line puts the caret there.
  box().moveCursor(engine::CursorMove::Down);
  // With the caret on the second line, half a caret height above its top is the middle of the
  // first line. Moving down first also makes sure that the touch, and not the earlier typing, puts
  // the caret at 7.
  const auto caret = caretOnScreen();
  auto& stage = phone.platform->stage();
  const auto at = box().contentBounds();
  stage.touch(engine::TouchPhase::Began, at.x + at.width - 10, caret.y - caret.height / 2);
  stage.touch(engine::TouchPhase::Ended, at.x + at.width - 10, caret.y - caret.height / 2);
  EXPECT_EQ(box().cursor(), std::string("firstly").size());
  EXPECT_TRUE(box().hasFocus());
}

// The device name is also part of the screenshot's name, so the two runs keep separate pictures.
INSTANTIATE_TEST_SUITE_P(BothPhones, Composer, ::testing::Values("iphone", "android"));

}  // namespace
}  // namespace qmv::scenes
