/*
 * Checks what a screen reader is told about the stage and what its actions do there. Tests build
 * real display objects on a headless phone, list the accessible children in reading order, and
 * describe each one by role, name, value and state. Actions are then performed on the same
 * objects, and the effects are read back from the objects or from counters that their listeners
 * fill. The last test compares successive looks at one stage, so each look also sets the baseline
 * for the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/accessibility.h"
#include "engine/activity_indicator.h"
#include "engine/alerts.h"
#include "engine/check_box.h"
#include "engine/image.h"
#include "engine/qt/headless_platform.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "engine/text_input.h"
#include "engine_test_assets.h"
#include "spoken.h"

namespace qmv::engine {
namespace {

using qmv::testing::Spoken;

class AccessibilityTest : public ::testing::Test {
 protected:
  // A null element asks for the top level of the stage; otherwise the children of that element are
  // listed. Only role and name are kept, so an expected list can be written as plain pairs.
  std::vector<Spoken> spokenChildren(const DisplayObject* element = nullptr) const {
    std::vector<Spoken> out;
    for (const auto& child : accessibleChildren(stage, element)) {
      const AccessibleElement described = describe(*child);
      out.push_back({described.role, described.name});
    }
    return out;
  }

  // A login form, built out of reading order: the button and its label first, the title last.
  void buildForm() {
    ImageButtonOptions button;
    button.defaultFile = "solid_button.png";
    button.width = 200;
    button.height = 40;
    button.onRelease = [this] { ++released; };
    logIn = stage.root().newImageButton(button);
    logIn->setPosition(160, 300);
    // The text shares the button's centre, which is how the button gets its name "Log In"; the
    // text is then not listed on its own.
    stage.root().newText({"Log In", 160, 300, 0, {18, true, TextAlign::Center}, colors::black});

    TextInputOptions field;
    field.placeholder = "username";
    field.onEdit = [this](const EditEvent& event) { edits.push_back(event); };
    username = stage.root().newTextInput(field);
    username->setPosition(160, 200);
    // The same options are reused, so the password field keeps the onEdit set above and both
    // fields write to edits. Tests tell them apart by the event's target.
    field.placeholder = "password";
    field.secure = true;
    password = stage.root().newTextInput(field);
    password->setPosition(160, 240);

    // Decoration says nothing; a described image does.
    stage.root().newImage({"backsplash.png", 160, 250, 300, 300, std::nullopt});
    Image* logo = stage.root().newImage({"logo.png", 160, 120, 60, 60, std::nullopt});
    logo->accessible().name = "Practice logo";
    Group* header = stage.root().newGroup();
    // The line breaks around the word must be gone from the spoken name, which is expected to be
    // just "Welcome".
    header->newText({"\r\n\nWelcome\n", 160, 60, 0, {}, colors::black});
    back = header->newText({"< Back", 30, 20, 0, {}, colors::black});
    // A tap listener turns this text into a Button for the reader. The counter is raised first, so
    // the result is true and the tap counts as handled.
    back->setTapListener([this](const TapEvent&) { return ++backTaps > 0; });
    // A hidden text and an empty one are both left out of what is read.
    stage.root().newText({"gone", 160, 400, 0, {}, colors::black})->setVisible(false);
    stage.root().newText({"", 160, 420, 0, {}, colors::black});
  }

  testing::TestAssets assets;
  // phone is built from assets.dir() and stage is a reference into phone, so these three must stay
  // in this order.
  HeadlessPlatform phone{assets.dir()};
  Stage& stage = phone.stage();
  ImageButton* logIn = nullptr;
  Text* back = nullptr;
  int backTaps = 0;
  TextInput* username = nullptr;
  TextInput* password = nullptr;
  int released = 0;
  std::vector<EditEvent> edits;
};

TEST_F(AccessibilityTest, TheScreenReadsTopToBottomWithLabelsOnTheirButtons) {
  buildForm();
  // Sorted by height on the screen, not by creation: the centres lie at y 20, 60, 120, 200, 240
  // and 300.
  const std::vector<Spoken> expected = {
      {AccessibleRole::Button, "< Back"},       {AccessibleRole::StaticText, "Welcome"},
      {AccessibleRole::Image, "Practice logo"}, {AccessibleRole::TextField, "username"},
      {AccessibleRole::TextField, "password"},  {AccessibleRole::Button, "Log In"},
  };
  EXPECT_EQ(spokenChildren(), expected);

  password->setText("secret");
  const AccessibleElement field = describe(*password);
  EXPECT_TRUE(field.state.secure);
  EXPECT_NE(field.value, "secret") << "a password is not read out";
  EXPECT_EQ(field.value, password->displayText());
  EXPECT_EQ(accessibleParent(*password), nullptr);

  // The rectangle is where the object is drawn, in content coordinates.
  const Bounds rect = describe(*logIn).rect;
  // The button is placed by its centre: 160 less half of 200 gives a left edge of 60.
  EXPECT_DOUBLE_EQ(rect.x, 60);
  EXPECT_DOUBLE_EQ(rect.width, 200);
}

TEST_F(AccessibilityTest, ATableIsAListOfItemsNamedByTheirTextsAndScrollsByPages) {
  std::vector<std::size_t> released;
  TableViewOptions options;
  options.top = 100;
  options.height = 200;
  // Each row draws two texts, and the row's name joins them with a comma: row 3 becomes "Row 3,
  // 6".
  options.onRowRender = [](const RowRenderEvent& e) {
    e.row.newText({"Row " + std::to_string(e.index), 10, 20, 0, {}, colors::black});
    e.row.newText({std::to_string(e.index * 2), 290, 20, 0, {}, colors::black});
  };
  options.onRowTouch = [&](const RowTouchEvent& e) {
    if (e.phase == RowTouchPhase::Release) released.push_back(e.index);
  };
  TableView table(stage.root(), phone.transitions(), options);
  for (int i = 0; i < 20; ++i) table.insertRow({50, false, {}, {}});

  const auto top = accessibleChildren(stage, nullptr);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(describe(*top[0]).role, AccessibleRole::List);
  const auto rows = spokenChildren(top[0].get());
  // A view 200 high shows four rows of 50, and rows drawn ahead may add more, so only a minimum is
  // asked for.
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0], (Spoken{AccessibleRole::ListItem, "Row 0, 0"}));
  EXPECT_EQ(rows[3], (Spoken{AccessibleRole::ListItem, "Row 3, 6"}));

  // A press reaches the row through the table's own touch handling.
  ASSERT_TRUE(performAccessibleAction(*table.rowGroup(2), AccessibleAction::Press));
  EXPECT_EQ(released, std::vector<std::size_t>{2});
  // A row drawn ahead, below the view, has nothing in view to press.
  ASSERT_NE(table.rowGroup(5), nullptr);
  // Row 5 starts at 5 * 50 = 250, beyond the 200 that are in view, so the press is refused even
  // though the row exists.
  EXPECT_FALSE(performAccessibleAction(*table.rowGroup(5), AccessibleAction::Press));

  ASSERT_TRUE(performAccessibleAction(*top[0], AccessibleAction::ScrollDown));
  // A page is 160 of the 200 in view, so the last 40 of the old page stay visible after the
  // scroll.
  EXPECT_DOUBLE_EQ(table.scrollOffset(), 160);
  ASSERT_TRUE(performAccessibleAction(*top[0], AccessibleAction::ScrollUp));
  EXPECT_DOUBLE_EQ(table.scrollOffset(), 0);
}

TEST_F(AccessibilityTest, ACheckBoxSaysItsStateAndAnAlertComesAfterTheScreenWithItsButtons) {
  bool pressedOn = false;
  CheckBox box(
      stage.root(),
      {"boxes.png", {0, 0, 20, 20}, {20, 0, 20, 20}, 100, 100, 40, 40, false, [&](bool on) {
         pressedOn = on;
       }});
  EXPECT_EQ(describe(box.image()).role, AccessibleRole::CheckBox);
  EXPECT_FALSE(describe(box.image()).state.checked);
  // The press takes the ordinary touch path, so the box flips from off to on and its listener
  // hears the new state.
  ASSERT_TRUE(performAccessibleAction(box.image(), AccessibleAction::Press));
  EXPECT_TRUE(pressedOn);
  EXPECT_TRUE(describe(box.image()).state.checked);
  // Setting the state from code must show up in the description as well, not only a change made by
  // a press.
  box.setState(false);
  EXPECT_FALSE(describe(box.image()).state.checked);

  int pressed = -1;
  phone.alerts().show("Update", "A new version is out.", {"Later", "Update"},
                      [&](const AlertResult& result) { pressed = result.index; });
  const auto top = accessibleChildren(stage, nullptr);
  // The check box comes first and the alert second. Reading top[1] needs this count, hence the
  // assertion.
  ASSERT_EQ(top.size(), 2u);
  const AccessibleElement alert = describe(*top[1]);
  EXPECT_EQ(alert.role, AccessibleRole::Alert);
  EXPECT_EQ(alert.name, "Update");
  EXPECT_EQ(alert.description, "A new version is out.");
  const std::vector<Spoken> buttons = {{AccessibleRole::Button, "Later"},
                                       {AccessibleRole::Button, "Update"}};
  EXPECT_EQ(spokenChildren(top[1].get()), buttons);

  // Pressing the second button reports index 1 and closes the alert, which leaves the check box
  // alone at the top level.
  ASSERT_TRUE(performAccessibleAction(*accessibleChildren(stage, top[1].get())[1],
                                      AccessibleAction::Press));
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(accessibleChildren(stage, nullptr).size(), 1u);
}

TEST_F(AccessibilityTest, APressIsAFingersTapAndMeetsWhatCoversTheButton) {
  buildForm();
  // The "Log In" text lies over the button at the same point but takes no taps, so the press still
  // gets through to the button.
  ASSERT_TRUE(performAccessibleAction(*logIn, AccessibleAction::Press));
  EXPECT_EQ(released, 1);
  ASSERT_TRUE(performAccessibleAction(*back, AccessibleAction::Press));
  EXPECT_EQ(backTaps, 1) << "a text that takes taps is pressed as a button";

  // The busy indicator takes every touch, a reader's too, and is read after the screen.
  phone.activity().setOn(true);
  EXPECT_EQ(spokenChildren().back().role, AccessibleRole::BusyIndicator);
  // Only the release count matters here: it stays at 1 because the indicator swallowed the touch.
  performAccessibleAction(*logIn, AccessibleAction::Press);
  EXPECT_EQ(released, 1);
  phone.activity().setOn(false);

  logIn->setVisible(false);
  // An action on a hidden object is refused outright and reported as false.
  EXPECT_FALSE(performAccessibleAction(*logIn, AccessibleAction::Press));
  EXPECT_EQ(released, 1);
}

TEST_F(AccessibilityTest, SettingTheTextIsAnEditOfTheFocusedField) {
  buildForm();
  ASSERT_TRUE(performAccessibleAction(*username, AccessibleAction::SetText, "ana.pena"));
  EXPECT_EQ(username->text(), "ana.pena");
  EXPECT_TRUE(describe(*username).state.focused);
  EXPECT_EQ(describe(*username).value, "ana.pena");
  // Setting the text focuses the field first, so the listener hears Began and then one Editing
  // with the whole text, not one event per letter.
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[0].phase, EditPhase::Began);
  EXPECT_EQ(edits[1].phase, EditPhase::Editing);
  EXPECT_EQ(edits[1].text, "ana.pena");

  // Focus moves the keyboard on, and the field it leaves hears its editing end.
  ASSERT_TRUE(performAccessibleAction(*password, AccessibleAction::Focus));
  EXPECT_EQ(accessibleFocus(stage), password);
  ASSERT_EQ(edits.size(), 4u);
  EXPECT_EQ(edits[2].phase, EditPhase::Ended);
  EXPECT_EQ(edits[2].target, username);
  EXPECT_EQ(edits[3].phase, EditPhase::Began);
  EXPECT_EQ(edits[3].target, password);
  // A button has no text to edit, so the action is refused.
  EXPECT_FALSE(performAccessibleAction(*logIn, AccessibleAction::SetText, "x"));
}

TEST_F(AccessibilityTest, TheTrackerTellsWhatChangedSinceItLastLooked) {
  const auto kinds = [](const std::vector<AccessibleChange>& changes) {
    std::vector<AccessibleChangeKind> out;
    for (const auto& change : changes) out.push_back(change.kind);
    return out;
  };
  using K = AccessibleChangeKind;
  AccessibleTracker tracker;
  buildForm();
  // The six are those that are read; the label, the plain backdrop, the hidden text and the empty
  // one are not counted.
  EXPECT_EQ(tracker.look(stage).size(), 6u) << "everything is new to the first look";
  EXPECT_TRUE(tracker.look(stage).empty());

  Text* badge = stage.root().newText({"3", 300, 20, 0, {}, colors::black});
  // This look takes in the arrival of the badge, so that the next one reports only the two edits.
  tracker.look(stage);
  badge->setText("4");
  username->setText("ana");
  // What a text shows is its name, while what a field holds is its value, so the same kind of edit
  // is reported in two ways.
  EXPECT_EQ(kinds(tracker.look(stage)), (std::vector<K>{K::NameChanged, K::ValueChanged}));

  performAccessibleAction(*password, AccessibleAction::Focus);
  // The password field's own state gains focus, and the reader's focus moves to it; these are two
  // separate changes.
  EXPECT_EQ(kinds(tracker.look(stage)), (std::vector<K>{K::StateChanged, K::FocusChanged}));

  badge->removeSelf();
  const auto gone = tracker.look(stage);
  ASSERT_EQ(kinds(gone), std::vector<K>{K::Hidden});
  // The object has been removed, so the change carries no pointer and a listener must not expect
  // one for Hidden.
  EXPECT_EQ(gone[0].object, nullptr);

  // An alert takes the reader's focus and gives it back as it closes.
  const AlertId saved = phone.alerts().show("Saved", "", {"OK"});
  const auto opened = tracker.look(stage);
  // In order: the alert appears, is announced as an alert, its OK button appears, and focus moves.
  // The last change names the same object as the first, so focus lands on the alert and not on its
  // button.
  EXPECT_EQ(kinds(opened), (std::vector<K>{K::Shown, K::AlertShown, K::Shown, K::FocusChanged}));
  EXPECT_EQ(opened.back().object, opened.front().object);
  EXPECT_TRUE(describe(*opened.front().object).state.focused);
  phone.alerts().cancel(saved);
  const auto closed = tracker.look(stage);
  // The alert and its button both go, and focus returns to the password field that had it before.
  EXPECT_EQ(kinds(closed), (std::vector<K>{K::Hidden, K::Hidden, K::FocusChanged}));
  EXPECT_EQ(closed.back().object.get(), password);

  // A new screen in place of the old one.
  stage.root().removeAll();
  stage.root().newText({"Conversations", 160, 40, 0, {}, colors::black});
  // Only the first change is checked, since a replaced screen must be announced ahead of the
  // details of what came and went.
  EXPECT_EQ(kinds(tracker.look(stage)).front(), K::ScreenChanged);
}

}  // namespace
}  // namespace qmv::engine
