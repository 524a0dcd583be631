/*
 * Checks the desktop shell: reading its command line, and the window that shows the simulated
 * phone. Window tests send Qt events straight to the window and then look at the phone's stage,
 * its system events or the painted pixels. The last test goes through Qt's accessibility
 * interfaces instead, and its actions must end in the same handlers as touches and keys.
 * Coordinates run through it all: a window point loses the bar and is divided by the scale to
 * become a content point.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <vector>

#include "engine/desktop/command_line.h"
#include "engine/desktop/simulator_window.h"
#include "engine/image.h"
#include "engine/qt/headless_platform.h"
#include "engine/shapes.h"
#include "engine/text.h"
#include "engine/text_input.h"
#include "engine_test_assets.h"

namespace qmv::engine {
namespace {

TEST(CommandLineTest, ReadsTheShellsOptionsAndLeavesTheRest) {
  const auto parsed =
      parseCommandLine({"--device", "android", "--data-dir=/tmp/phone2", "--position", "41.8,-87.6",
                        "--screenshot", "s.png", "--text-size=175"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->device, "android");
  EXPECT_EQ(parsed.options->dataDir, "/tmp/phone2");
  EXPECT_EQ(parsed.options->screenshot, "s.png");
  EXPECT_EQ(parsed.options->others, (std::vector<std::string>{"--position", "41.8,-87.6"}));
  EXPECT_FALSE(parsed.options->exitAfterFirstFrame);
  EXPECT_EQ(parsed.options->textSize, 175);
  // With no arguments the device falls back to iphone, while the text size stays unset rather than
  // taking a default number.
  EXPECT_EQ(parseCommandLine({}).options->device, "iphone");
  EXPECT_EQ(parseCommandLine({}).options->textSize, std::nullopt);
  // A switch takes no value, so what follows it is read on its own.
  const auto timed = parseCommandLine({"--exit-after-first-frame", "--device", "android"});
  ASSERT_TRUE(timed.options) << timed.error;
  EXPECT_TRUE(timed.options->exitAfterFirstFrame);
  EXPECT_EQ(timed.options->device, "android");
}

TEST(CommandLineTest, RefusesWhatItDoesNotKnowSayingWhat) {
  // Each message quotes the argument as it was typed. An empty text size is a given value that is
  // not in the list, which leaves two spaces in its message; a missing one is a different error.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--device", "nokia"}, "unknown device nokia; known: iphone, android"},
      {{"--data-dir"}, "--data-dir needs a value"},
      {{"--device", "iphone", "--screenshot"}, "--screenshot needs a value"},
      {{"--devcie", "android"}, "unknown option --devcie"},
      {{"--verbose=1"}, "unknown option --verbose=1"},
      {{"-d"}, "unknown option -d"},
      {{"--device", "android", "extra"}, "unexpected argument extra"},
      {{"--exit-after-first-frame=yes"}, "--exit-after-first-frame takes no value"},
      {{"--text-size", "120"}, "text size 120 is none of 100, 125, 150, 175, 200"},
      {{"--text-size=200%"}, "text size 200% is none of 100, 125, 150, 175, 200"},
      {{"--text-size", ""}, "text size  is none of 100, 125, 150, 175, 200"},
      {{"--text-size"}, "--text-size needs a value"},
  };
  for (const auto& [arguments, error] : cases) {
    const auto parsed = parseCommandLine(arguments);
    // options is empty exactly when parsing did not succeed, so callers have to check it before
    // they read it.
    EXPECT_FALSE(parsed.options) << error;
    EXPECT_FALSE(parsed.help);
    EXPECT_EQ(parsed.error, error);
  }
}

TEST(CommandLineTest, HelpAnywhereWinsAndTheUsageNamesEveryFlag) {
  // The row with "--bogus" first shows that an unknown option does not stop the search for help
  // further on.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"--bogus", "--help"}, {"--device", "android", "-h"}}) {
    const auto parsed = parseCommandLine(arguments);
    EXPECT_TRUE(parsed.help);
    EXPECT_FALSE(parsed.options);
  }
  const std::string usage = commandLineUsage("qmv-text");
  // rfind with start position 0 can match only at the very beginning, so this tests that the usage
  // starts with that line.
  EXPECT_EQ(usage.rfind("usage: qmv-text [OPTIONS]\n", 0), 0u) << usage;
  for (const char* flag : {"--device NAME", "iphone, android", "--data-dir DIR",
                           "--screenshot FILE", "--position LAT,LON", "--exit-after-first-frame ",
                           "--text-size PERCENT", "100, 125, 150, 175, 200", "--help"}) {
    EXPECT_NE(usage.find(flag), std::string::npos) << flag << " in\n" << usage;
  }
}

// The iPhone's 320 x 693 content in a window 600 wide and 693 high: scale 1, bars 140 wide.
class SimulatorWindowTest : public ::testing::Test {
 protected:
  SimulatorWindowTest() { window.resize(600, 693); }

  // held lists the buttons still down after the event, so a release passes none. sendEvent
  // delivers at once, and the effects can be checked as soon as it returns.
  void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, window.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
  }
  void key(int code, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&window, &event);
  }
  // What the window shows once Qt has painted it: shown, its first exposure paints it, and a
  // shown window paints again when Qt asks it to.
  QImage painted() {
    if (!window.isVisible()) {
      window.show();
      QCoreApplication::processEvents();
    } else {
      // An update request makes a visible window paint within this call, without waiting for the
      // event loop.
      QEvent update(QEvent::UpdateRequest);
      QCoreApplication::sendEvent(&window, &update);
    }
    return window.screen()->grabWindow(window.winId()).toImage();
  }

  // The window is built from phone, and phone from assets, so the order of these members has to
  // stay.
  testing::TestAssets assets;
  HeadlessPlatform phone{assets.dir()};
  SimulatorWindow window{phone, phone.graphics(), "QMV Text"};
};

TEST_F(SimulatorWindowTest, MouseBecomesTouchesInContentCoordinates) {
  std::vector<Point> seen;
  phone.stage().root().newRect(160, 346, 320, 693)->setTouchListener([&](const TouchEvent& e) {
    seen.push_back({e.x, e.y});
    return true;
  });
  mouse(QEvent::MouseButtonPress, {190, 50}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {200, 60}, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, {200, 60}, Qt::NoButton);
  // The left bar is 140 wide and the scale is 1: x 190 becomes 50 and x 200 becomes 60, with y
  // unchanged. The release repeats the last position.
  EXPECT_EQ(seen, (std::vector<Point>{{50, 50}, {60, 60}, {60, 60}}));

  // The window is 640 x 1486. Width allows scale 2 and height slightly more, so 2 is used. The
  // phone is then 1386 high, which leaves bars of 50, and the press at (100, 150) becomes (100 /
  // 2, (150 - 50) / 2) = (50, 50).
  window.resize(320 * 2, 693 * 2 + 100);  // taller than the phone: bars above and below
  seen.clear();
  mouse(QEvent::MouseButtonPress, {100, 50 + 100}, Qt::LeftButton);
  EXPECT_EQ(seen, (std::vector<Point>{{50, 50}}));
}

TEST_F(SimulatorWindowTest, PaintsTheStageBetweenBlackBars) {
  phone.stage().root().newRect(160, 346, 320, 693)->setFillColor({0, 0.5, 0, 1});
  const QImage shown = painted();
  // The phone covers x 140 to 460, so 10 and 590 fall in the bars and 300 on the stage. A green of
  // 0.5 is 127.5 of 255, shown as 128.
  EXPECT_EQ(shown.pixelColor(10, 300), QColor(Qt::black));
  EXPECT_EQ(shown.pixelColor(590, 300), QColor(Qt::black));
  EXPECT_EQ(shown.pixelColor(300, 300), QColor(0, 128, 0));
}

TEST_F(SimulatorWindowTest, HearsOfItsFirstFrameOnceItIsPainted) {
  int heard = 0;
  window.setFirstFrameListener([&] { ++heard; });
  EXPECT_EQ(heard, 0);
  painted();
  // The second paint takes the update path of painted(), and the listener must not be told again.
  painted();
  EXPECT_EQ(heard, 1);
}

TEST_F(SimulatorWindowTest, KeysTypeIntoTheFocusedFieldAndSuspendOrResume) {
  std::vector<std::string> heard;
  // The subscription is kept in a local because listening ends when the handle is destroyed.
  const Subscription listening = phone.events().onSystem([&](SystemEvent e) {
    heard.push_back(e == SystemEvent::Suspend  ? "suspend"
                    : e == SystemEvent::Resume ? "resume"
                                               : "exit");
  });
  TextInput* field = phone.stage().root().newTextInput({});
  phone.stage().setKeyboardFocus(field);
  // Traced: "h", "hi", then Backspace leaves "h". Home and "a" give "ah"; End and Left put the
  // caret between the two letters, and Delete removes the "h", leaving "a".
  key(Qt::Key_H, "h");
  key(Qt::Key_I, "i");
  key(Qt::Key_Backspace);
  key(Qt::Key_Home);
  key(Qt::Key_A, "a");
  key(Qt::Key_End);
  key(Qt::Key_Left);
  key(Qt::Key_Delete);
  key(Qt::Key_F5);
  // The phone is already suspended, so a second F5 adds nothing; the list below has a single
  // suspend before the resume from F6.
  key(Qt::Key_F5);
  key(Qt::Key_F6);
  EXPECT_EQ(field->text(), "a") << "Home, End, the arrows and Delete move and edit at the caret";
  EXPECT_EQ(heard, (std::vector<std::string>{"suspend", "resume"}));
}

TEST_F(SimulatorWindowTest, MinimisingSuspendsAndRestoringResumes) {
  std::vector<SystemEvent> heard;
  const Subscription listening =
      phone.events().onSystem([&](SystemEvent e) { heard.push_back(e); });
  // The window must be on the screen first, so that minimising it is a real change of state.
  painted();
  window.setWindowState(Qt::WindowMinimized);
  QCoreApplication::processEvents();
  window.setWindowState(Qt::WindowNoState);
  QCoreApplication::processEvents();
  EXPECT_EQ(heard, (std::vector<SystemEvent>{SystemEvent::Suspend, SystemEvent::Resume}));
}

TEST_F(SimulatorWindowTest, BadgeShowsInTheTitle) {
  window.showBadge(4);
  EXPECT_TRUE(window.title().contains("(4)"));
  // Zero means no badge, so the brackets vanish instead of showing "(0)".
  window.showBadge(0);
  EXPECT_FALSE(window.title().contains("("));
}

// What Qt's accessibility (and through it a screen reader) finds under the window: the stage's
// elements where the window shows them, whose actions reach the screen's own handlers.
TEST_F(SimulatorWindowTest, AReaderFindsTheStagesElementsUnderTheWindowAndUsesThem) {
  int released = 0;
  ImageButtonOptions button;
  button.defaultFile = "solid_button.png";
  button.width = 100;
  button.height = 40;
  button.onRelease = [&] { ++released; };
  ImageButton* ok = phone.stage().root().newImageButton(button);
  ok->setPosition(160, 300);
  phone.stage().root().newText({"OK", 160, 300, 0, {}, colors::black});
  std::vector<EditEvent> edits;
  TextInputOptions field;
  field.placeholder = "username";
  field.onEdit = [&](const EditEvent& event) { edits.push_back(event); };
  // Created after the button but placed higher, so it must come first among the children.
  phone.stage().root().newTextInput(field)->setPosition(160, 100);

  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root, window.accessibleRoot());
  EXPECT_EQ(root->role(), QAccessible::Window);
  // Three objects were made, but the "OK" text only names the button and is not a child of its
  // own.
  ASSERT_EQ(root->childCount(), 2);
  QAccessibleInterface* input = root->child(0);
  QAccessibleInterface* press = root->child(1);
  EXPECT_EQ(input->role(), QAccessible::EditableText);
  EXPECT_EQ(input->text(QAccessible::Name), "username");
  EXPECT_EQ(press->role(), QAccessible::Button);
  EXPECT_EQ(press->text(QAccessible::Name), "OK");
  EXPECT_EQ(press->parent(), root);
  EXPECT_EQ(root->indexOfChild(press), 1);
  EXPECT_EQ(root->child(1), press) << "one interface per object";
  // 600 x 693 shows the 320 x 693 phone at its own size, 140 from the left.
  EXPECT_EQ(press->rect(), QRect(window.mapToGlobal(QPoint(140 + 110, 280)), QSize(100, 40)));
  EXPECT_EQ(root->childAt(press->rect().center().x(), press->rect().center().y()), press);

  press->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(released, 1);
  ASSERT_NE(input->editableTextInterface(), nullptr);
  // The field is empty, so replacing the range 0 to 0 inserts the text. It also focuses the field
  // and reports an edit, as typing would.
  input->editableTextInterface()->replaceText(0, 0, "ana");
  EXPECT_EQ(input->text(QAccessible::Value), "ana");
  EXPECT_TRUE(input->state().focused);
  ASSERT_FALSE(edits.empty());
  EXPECT_EQ(edits.back().phase, EditPhase::Editing);
  EXPECT_EQ(edits.back().text, "ana");

  ok->removeSelf();
  // The pointer may still be asked whether it is valid after the button has gone, because a reader
  // can hold it longer than the object lives.
  EXPECT_FALSE(press->isValid()) << "a reader holding the button's interface finds it gone";
  // Its label, no longer on a button, is read as a text of its own.
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(1)->role(), QAccessible::StaticText);
  EXPECT_NE(root->child(1), press);
}

}  // namespace
}  // namespace qmv::engine
