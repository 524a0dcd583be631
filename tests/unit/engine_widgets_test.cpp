/*
 * Checks the table view, check box and text inputs on a headless phone, by sending touches and
 * keys to the stage or widget and reading back state, callbacks and screenshots. The table tests
 * follow which rows are drawn as the table scrolls, changes or is held between beginUpdates and
 * endUpdates, with one group of tests for rows whose heights are only guessed at first. The input
 * tests follow focus, edit events, caret and letter size. Fixtures own the phone, and the clock
 * stands still until a test advances the loop, so animation and idle measuring happen only at
 * chosen points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "engine/check_box.h"
#include "engine/image.h"
#include "engine/qt/headless_platform.h"
#include "engine/shapes.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "engine/text_input.h"
#include "engine_test_assets.h"

namespace qmv::engine {
namespace {

class WidgetsTest : public ::testing::Test {
 protected:
  // Declared first because the phone is built from this folder, and so destroyed last, after the
  // phone that was given its path.
  testing::TestAssets assets;
  HeadlessPlatform phone{assets.dir()};
  Stage& stage = phone.stage();
  ManualLoop& loop = phone.manualLoop();
};

class TableViewTest : public WidgetsTest {
 protected:
  // 1,000 rows of 50 units in a table 500 high: ten rows fill the view.
  std::unique_ptr<TableView> thousandRows(TableViewOptions options = {}) {
    // These fields overwrite what the caller passed, onRowRender included; a test can choose the
    // others, such as onRowTouch, onDrag or noLines.
    options.top = 100;
    options.width = 320;
    options.height = 500;
    options.onRowRender = [this](const RowRenderEvent& e) {
      drawn.push_back(e.index);
      e.row.newText({"Row " + std::to_string(e.index), 10, e.height / 2, 0, {}, colors::black})
          ->setAnchor(0, 0.5);
    };
    // The render callback writes into the fixture's drawn list and the rows go onto the fixture's
    // stage. Both outlive the table, which the test body owns.
    auto table = std::make_unique<TableView>(stage.root(), phone.transitions(), options);
    // Rows 0, 100, 200 and so on are category rows, and each row carries its index as "id", which
    // touch callbacks read back.
    for (int i = 0; i < 1000; ++i) table->insertRow({50, i % 100 == 0, {}, {{"id", i}}, false});
    return table;
  }
  // Row indexes in the order they were rendered, repeats included, so a row drawn twice can be
  // told from one drawn once. Tests clear it before the step they measure.
  std::vector<std::size_t> drawn;
};

TEST_F(TableViewTest, DrawsOnlyRowsNearViewAndDrawsThemAgainWhenTheyComeBack) {
  auto table = thousandRows();
  EXPECT_EQ(table->contentHeight(), 50000);
  // The view shows rows 0..9; half a view more below is made ready.
  EXPECT_EQ(drawn.size(), 16u);
  EXPECT_EQ(*std::max_element(drawn.begin(), drawn.end()), 15u);

  drawn.clear();
  table->scrollTo(20000);
  EXPECT_EQ(table->scrollOffset(), 20000);
  const std::set<std::size_t> near(drawn.begin(), drawn.end());
  // 20000 / 50 = 400, so rows 400 to 409 fill the view.
  EXPECT_TRUE(near.count(400) && near.count(409));
  // The bound is loose on purpose of the check: some rows past the ready area may stay, but the
  // drawn set must not grow with the distance scrolled.
  EXPECT_LE(table->renderedRows(), 21u + 16u);
  EXPECT_EQ(table->rowGroup(0), nullptr) << "rows far out of view are released";

  drawn.clear();
  table->scrollTo(0);
  // Row 0 was released by the long jump, so coming back has to render it anew, and just once.
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 0u), 1);
  EXPECT_LE(table->renderedRows(), 40u);
}

// A screen that fills the table anew and scrolls to its end while the table's updates are held
// gets only the rows at the end drawn, once each, when the outermost hold ends.
TEST_F(TableViewTest, RowsFilledAndScrolledWhileHeldAreDrawnOnceWhereTheyEndUp) {
  auto table = thousandRows();
  drawn.clear();
  table->beginUpdates();
  table->deleteAllRows();
  for (int i = 0; i < 1000; ++i) table->insertRow({50, false, {}, {}, false});
  // Holds nest: this second one needs its own endUpdates, and only the end that matches the first
  // lets the table draw.
  table->beginUpdates();
  table->scrollTo(table->maxScrollOffset());
  table->endUpdates();
  EXPECT_TRUE(drawn.empty()) << "nothing is drawn before the outer hold ends";
  EXPECT_EQ(table->renderedRows(), 0u);

  table->endUpdates();
  // The last ten rows fill the view; half a view above them is made ready, up to the row that
  // ends where that half begins.
  std::vector<std::size_t> expected(16);
  // The last offset is 50000 - 500 = 49500, and half a view above it is 49250. Row 984 ends at 985
  // * 50 = 49250, so the drawn rows are 984 to 999.
  std::iota(expected.begin(), expected.end(), 984u);
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(table->rowGroup(0), nullptr);

  table->endUpdates();  // one end too many changes nothing
  table->insertRow({50, false, {}, {}, false});
  // The table still stands at offset 49500, so the new row starts at 50000, right at the lower
  // edge of the view and within the area made ready.
  EXPECT_NE(table->rowGroup(1000), nullptr) << "a row added after the hold is drawn at once";
}

// Whatever the table goes through, the rows drawn are the rows near view, each at its place.
TEST_F(TableViewTest, RowsNearViewStayDrawnInPlaceThroughDeletionsResizesAndScrolls) {
  auto table = thousandRows();
  const struct {
    const char* step;
    std::function<void()> run;
  } steps[] = {
      {"scrolled into the middle", [&] { table->scrollTo(20000); }},
      {"a drawn row above the view deleted", [&] { table->deleteRow(395); }},
      {"a row far above deleted", [&] { table->deleteRow(10); }},
      {"a drawn row grown", [&] { table->setRowHeight(401, 120); }},
      {"a jump that leaves drawn rows behind", [&] { table->scrollTo(21200); }},
      {"back to the top", [&] { table->scrollTo(0); }},
      {"rows added at the end, in view",
       [&] {
         table->scrollTo(table->maxScrollOffset());
         table->insertRow({50, false, {}, {}, false});
         table->insertRow({50, false, {}, {}, false});
       }},
      {"drawn again", [&] { table->reloadData(); }},
  };
  // The steps share one table and build on each other, so a later index refers to the rows as the
  // earlier deletions left them.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    step.run();
    const double offset = table->scrollOffset();
    double top = 0;
    std::size_t drawnRows = 0;
    for (std::size_t i = 0; i < table->numRows(); ++i) {
      const double bottom = top + table->rowHeight(i);
      // Near means within half a view, 250, of the 500-high view; far means more than two views,
      // 1000, away from it. Rows between the two limits may be drawn or not, which leaves the
      // table free to keep some for a while.
      const bool near = bottom >= offset - 250 && top <= offset + 750;
      const bool far = bottom < offset - 1000 || top > offset + 1500;
      if (const Group* group = table->rowGroup(i)) {
        ++drawnRows;
        // Row tops are added up afresh from the heights, so a row left at its old place after a
        // deletion or a resize above it fails here.
        EXPECT_EQ(group->y(), top) << "row " << i;
        EXPECT_FALSE(far) << "row " << i << " is drawn far out of view";
      } else {
        EXPECT_FALSE(near) << "row " << i << " near view is not drawn";
      }
      top = bottom;
    }
    EXPECT_EQ(table->renderedRows(), drawnRows);
    EXPECT_EQ(table->contentHeight(), top);
  }
}

TEST_F(TableViewTest, AnimatedScrollDrawsRowsOnTheWayAndStopsAtTheEnd) {
  auto table = thousandRows();
  table->scrollTo(1e9, 300);  // beyond the end: kept within the content
  loop.advance(150);
  EXPECT_GT(table->scrollOffset(), 0);
  loop.advance(150);
  EXPECT_EQ(table->scrollOffset(), table->maxScrollOffset());
  EXPECT_EQ(table->maxScrollOffset(), 50000 - 500);
  EXPECT_NE(table->rowGroup(999), nullptr);
}

TEST_F(TableViewTest, DraggingScrollsAndReportsWhileAStillTouchPressesARow) {
  std::vector<std::string> seen;
  TableViewOptions options;
  options.onRowTouch = [&](const RowTouchEvent& e) {
    // The phase is used as an index, so the words must stand in the order of the enumerators. The
    // same holds for the edit phases in the input tests.
    static const char* phases[] = {"press", "release", "cancelled"};
    seen.push_back(std::string(phases[static_cast<int>(e.phase)]) + " " + e.params["id"].dump());
  };
  options.onDrag = [&](const DragEvent& e) {
    if (e.phase == TouchPhase::Ended) seen.push_back("drag end " + std::to_string(int(e.offset)));
  };
  auto table = thousandRows(options);

  // The table starts at 100 on the stage, so a touch at 225 falls at 125 in the content, inside
  // row 2, which spans 100 to 150.
  stage.touch(TouchPhase::Began, 100, 100 + 125);  // the middle of row 2
  stage.touch(TouchPhase::Ended, 100, 100 + 125);
  stage.touch(TouchPhase::Began, 100, 400);
  stage.touch(TouchPhase::Moved, 100, 300);
  stage.touch(TouchPhase::Moved, 100, 200);
  stage.touch(TouchPhase::Ended, 100, 200);
  // A still touch presses and releases its row and also reports a drag end at offset 0. The second
  // touch lands at 300 in the content, on row 6, and moves up by 200: the row's press is cancelled
  // and the offset follows the finger to 200.
  EXPECT_EQ(seen, (std::vector<std::string>{"press 2", "release 2", "drag end 0", "press 6",
                                            "cancelled 6", "drag end 200"}));
  EXPECT_EQ(table->scrollOffset(), 200);

  stage.touch(TouchPhase::Began, 100, 200);
  stage.touch(TouchPhase::Moved, 100, 600);  // past the top: stays at the top
  EXPECT_EQ(table->scrollOffset(), 0);
  stage.touch(TouchPhase::Ended, 100, 600);
  stage.wheel(100, 300, 120);
  EXPECT_EQ(table->scrollOffset(), 120);
}

TEST_F(TableViewTest, CategoryRowsLinesAndDeletionShowInThePicture) {
  TableViewOptions options;
  options.noLines = true;
  auto table = thousandRows(options);
  table->deleteRow(1);
  EXPECT_EQ(table->numRows(), 999u);
  EXPECT_EQ(table->rowGroup(1)->y(), 50) << "rows below a deleted one move up";
  drawn.clear();
  table->reloadData();
  EXPECT_EQ(drawn.size(), table->renderedRows());

  ASSERT_TRUE(stage.saveScreenshot(assets.output("table.png")));
  const QImage screen = testing::loadPicture(assets.output("table.png"));
  // The picture has three pixels per unit, and x = 300 lies clear of the short label at the left.
  // The samples are the middle of category row 0, the middle of plain row 1, and the last pixel
  // line of row 1, where a separator would show.
  const QColor category = screen.pixelColor(3 * 300, 3 * (100 + 25));
  const QColor plain = screen.pixelColor(3 * 300, 3 * (100 + 75));
  const QColor rowEdge = screen.pixelColor(3 * 300, 3 * (100 + 100) - 1);
  EXPECT_LT(category.red(), 230);
  EXPECT_EQ(plain, QColor(Qt::white));
  EXPECT_EQ(rowEdge, QColor(Qt::white)) << "no separator lines";

  table->deleteAllRows();
  EXPECT_EQ(table->contentHeight(), 0);
  EXPECT_EQ(table->renderedRows(), 0u);
}

// Rows whose heights are guessed (50) and measured only when asked (30 to 70).
class EstimatedRowsTest : public WidgetsTest {
 protected:
  // The heights repeat every five rows as 30, 50, 70, 40, 60. They average the guessed 50, but
  // single rows differ, so a row placed by guesses alone would usually stand at the wrong spot.
  static double trueHeight(std::size_t index) {
    return 30 + static_cast<double>(index * 7 % 5) * 10;
  }

  std::unique_ptr<TableView> table(bool estimated) {
    TableViewOptions options;
    options.top = 100;
    options.width = 320;
    options.height = 500;
    options.measureRow = [this](std::size_t index, const nlohmann::json&) {
      // Counts the calls, so a row measured a second time would show up as a total above kRows.
      ++measured;
      return trueHeight(index);
    };
    auto made = std::make_unique<TableView>(stage.root(), phone.transitions(), options);
    // The hold keeps the table from drawing, and so measuring, the first rows while it fills; the
    // scroll to the end is settled before it lifts.
    made->beginUpdates();
    for (std::size_t i = 0; i < kRows; ++i) {
      made->insertRow({estimated ? 50 : trueHeight(i), false, {}, {}, estimated});
    }
    made->scrollTo(made->maxScrollOffset());
    made->endUpdates();
    return made;
  }
  // Where each drawn row stands in the view.
  static std::map<std::size_t, double> onScreen(const TableView& table) {
    std::map<std::size_t, double> tops;
    for (std::size_t i = 0; i < table.numRows(); ++i) {
      // Taking the scroll offset away leaves the place in the view. Tops in the content shift as
      // guesses above are replaced, while this figure should not.
      if (const Group* row = table.rowGroup(i)) tops[i] = row->y() - table.scrollOffset();
    }
    return tops;
  }

  static constexpr std::size_t kRows = 1000;
  int measured = 0;
};

TEST_F(EstimatedRowsTest, TheEndShowsWhereExactHeightsPutItAndTheRestIsMeasuredInIdleTurns) {
  const auto exact = table(false);
  const auto exactRows = onScreen(*exact);
  exact->view().setVisible(false);
  const auto guessed = table(true);
  // The view and its ready half cover 750 units, about 16 rows of average height, so 40 leaves
  // room without letting the whole table through.
  EXPECT_LT(measured, 40) << "only the rows near the end are measured for the first frame";
  EXPECT_EQ(onScreen(*guessed), exactRows);
  EXPECT_DOUBLE_EQ(guessed->scrollOffset(), guessed->maxScrollOffset());

  loop.advance(16);
  EXPECT_GT(guessed->estimatedRows(), 0u) << "an idle turn measures a share, not all";
  // A measured row should stop counting as estimated; the check allows a gap of up to 64 rows
  // between the two counts.
  EXPECT_LT(guessed->estimatedRows(), kRows - static_cast<std::size_t>(measured) + 64);
  loop.advance(10'000);
  EXPECT_EQ(guessed->estimatedRows(), 0u);
  EXPECT_EQ(measured, static_cast<int>(kRows)) << "each row is measured once";
  EXPECT_DOUBLE_EQ(guessed->contentHeight(), exact->contentHeight());
  EXPECT_EQ(onScreen(*guessed), exactRows);
}

TEST_F(EstimatedRowsTest, RowsMeasuredAboveTheViewMoveNothingOnScreenNotEvenUnderAFinger) {
  const auto guessed = table(true);
  // Going back 3000 from the end leaves rows with guessed heights above the view, whose later
  // measuring could push the visible rows about.
  guessed->scrollTo(guessed->scrollOffset() - 3000);
  const auto before = onScreen(*guessed);
  ASSERT_FALSE(before.empty());
  // A finger holds the table while idle turns measure the rows above it, then drags 100 down.
  stage.touch(TouchPhase::Began, 100, 300);
  stage.touch(TouchPhase::Moved, 100, 310);
  loop.advance(200);
  // Makes sure that over a hundred rows were measured during the touch; otherwise the positions
  // below would hold without proving much.
  ASSERT_LT(guessed->estimatedRows(), kRows - 100);
  for (const auto& [index, top] : before) {
    // A row may have been released in the meantime, and only those still drawn have a place to
    // compare.
    if (guessed->rowGroup(index)) {
      EXPECT_DOUBLE_EQ(onScreen(*guessed)[index], top + 10) << index;
    }
  }
  stage.touch(TouchPhase::Moved, 100, 400);
  stage.touch(TouchPhase::Ended, 100, 400);
  for (const auto& [index, top] : before) {
    if (guessed->rowGroup(index)) {
      // The finger has gone from 300 to 400 in all, so each row stands 100 below its first place;
      // the earlier 10 is part of that, not added to it.
      EXPECT_DOUBLE_EQ(onScreen(*guessed)[index], top + 100) << index;
    }
  }

  guessed->scrollTo(0);
  EXPECT_EQ(guessed->scrollOffset(), 0);
  ASSERT_NE(guessed->rowGroup(0), nullptr);
  // Offset 0 and row 0 at y 0 must agree even though the heights above the view changed along the
  // way and the offset was corrected for them.
  EXPECT_EQ(guessed->rowGroup(0)->y(), 0) << "scrolling to the top reaches the first row";
  EXPECT_DOUBLE_EQ(guessed->rowHeight(0), trueHeight(0));
}

TEST_F(WidgetsTest, CheckBoxFlipsOnPressAndShowsTheFrameOfItsState) {
  const Bounds on{2, 232, 200, 200}, off{2, 434, 200, 200};
  std::vector<bool> pressed;
  CheckBox box(stage.root(), {"boxes.png", on, off, 50, 50, 30, 30, false,
                              [&](bool state) { pressed.push_back(state); }});
  // No picture is put in the asset folder here; the test compares only the frame rectangle the box
  // has chosen.
  EXPECT_EQ(box.image().frame(), off);
  stage.touch(TouchPhase::Began, 50, 50);
  stage.touch(TouchPhase::Ended, 50, 50);
  EXPECT_TRUE(box.isOn());
  EXPECT_EQ(box.image().frame(), on);
  stage.touch(TouchPhase::Began, 50, 50);
  box.setState(true);
  // Each touch flips the box as it begins, giving true and then false. setState(true) changes the
  // state and frame without calling back, so the list stays at two.
  EXPECT_EQ(pressed, (std::vector<bool>{true, false}));
  EXPECT_EQ(box.image().frame(), on);
}

TEST_F(WidgetsTest, TextFieldReportsFocusEditsAndSubmitWithItsText) {
  std::vector<std::string> events;
  TextInputOptions options;
  options.x = 160;
  options.y = 100;
  options.width = 260;
  options.placeholder = "Username";
  options.returnKey = ReturnKey::Next;
  options.onEdit = [&](const EditEvent& e) {
    static const char* phases[] = {"began", "editing", "ended", "submitted"};
    events.push_back(std::string(phases[static_cast<int>(e.phase)]) + " " + e.text);
  };
  TextInput* name = stage.root().newTextInput(options);
  options.secure = true;
  options.y = 150;
  // Clearing the handler for the password field must leave the first field's handler working, so
  // the test relies on each input keeping its own copy of the options.
  options.onEdit = {};
  TextInput* password = stage.root().newTextInput(options);

  stage.touch(TouchPhase::Began, 160, 100);
  stage.touch(TouchPhase::Ended, 160, 100);
  EXPECT_TRUE(name->hasFocus());
  name->typeText("añ");
  name->backspace();
  // In a single-line field the line break submits instead of going into the text, which is why the
  // event reads "submitted ax".
  name->typeText("x\n");
  stage.setKeyboardFocus(password);
  password->typeText("sécret");
  // Typed text is reported letter by letter, and one backspace takes away the whole ñ although it
  // is two bytes in UTF-8. The "ended" event comes from the focus moving to the password field.
  EXPECT_EQ(events, (std::vector<std::string>{"began ", "editing a", "editing añ", "editing a",
                                              "editing ax", "submitted ax", "ended ax"}));
  EXPECT_EQ(password->text(), "sécret");
  // Six bullets for six letters: counting bytes would give seven, since é takes two.
  EXPECT_EQ(password->displayText(), "\u2022\u2022\u2022\u2022\u2022\u2022");

  name->setText("set by app");
  // Text set by the app is not an edit by the user, so the count stays at the seven events listed
  // above.
  EXPECT_EQ(events.size(), 7u);
}

// A login form dismisses the keyboard when a field's editing ends; a tap on the other field must
// still leave that field with the keyboard, so nothing typed next is lost.
TEST_F(WidgetsTest, FocusMovesToTheTappedFieldAlsoWhenTheOtherDismissesTheKeyboard) {
  std::vector<std::string> events;
  TextInputOptions options;
  options.x = 160;
  options.width = 260;
  TextInput* fields[2] = {};
  for (int i = 0; i < 2; ++i) {
    options.y = 100 + 50 * i;
    options.onEdit = [&, i](const EditEvent& e) {
      static const char* phases[] = {"began", "editing", "ended", "submitted"};
      events.push_back(std::to_string(i) + " " + phases[static_cast<int>(e.phase)]);
      // This runs in the middle of the focus change that the tap started, so clearing the focus
      // here must neither undo that change nor end the field a second time.
      if (e.phase == EditPhase::Ended) stage.setKeyboardFocus(nullptr);
    };
    fields[i] = stage.root().newTextInput(options);
  }
  const auto tap = [&](double y) {
    stage.touch(TouchPhase::Began, 160, y);
    stage.touch(TouchPhase::Ended, 160, y);
  };
  tap(100);
  fields[0]->typeText("ana");
  tap(150);
  EXPECT_TRUE(fields[1]->hasFocus());
  fields[1]->typeText("pw");
  tap(100);
  EXPECT_TRUE(fields[0]->hasFocus());
  fields[0]->typeText("!");
  EXPECT_EQ(fields[0]->text(), "ana!");
  EXPECT_EQ(fields[1]->text(), "pw");
  // Each "ended" comes once and before the other field's "began", despite the nested call that
  // dismisses the keyboard.
  EXPECT_EQ(events, (std::vector<std::string>{"0 began", "0 editing", "0 editing", "0 editing",
                                              "0 ended", "1 began", "1 editing", "1 editing",
                                              "1 ended", "0 began", "0 editing"}));
}

TEST_F(WidgetsTest, TypingGoesInAtTheCaretWhichKeysAndTouchesMove) {
  TextInputOptions options;
  options.x = 160;
  options.y = 100;
  options.width = 200;
  options.height = 60;
  options.multiline = true;
  TextInput* box = stage.root().newTextInput(options);
  stage.setKeyboardFocus(box);
  box->typeText("first line\nsecond line");
  box->moveCursor(CursorMove::LineStart);
  box->typeText(">");
  box->moveCursor(CursorMove::Up);
  box->moveCursor(CursorMove::LineEnd);
  box->typeText("!");
  // The caret now stands between "line" and "!", so the backspace takes the "e" and leaves "first
  // lin!".
  box->moveCursor(CursorMove::Left);
  box->backspace();
  box->moveCursor(CursorMove::Down);
  box->moveCursor(CursorMove::LineEnd);
  box->typeText("ñ");
  // Stepping back over the ñ and deleting forward removes it again, so the second line ends as it
  // was typed.
  box->moveCursor(CursorMove::Left);
  box->deleteForward();
  EXPECT_EQ(box->text(), "first lin!\n>second line");

  // A touch on the focused box puts the caret at the letter under the finger.
  const Bounds area = box->contentBounds();
  const Point origin = box->textOrigin();
  const Bounds f = phone.graphics().caretBox(box->text(), box->textStyle(), box->wrapWidth(), 1);
  // The caret box is relative to the text, so the text's origin and the box's corner are added to
  // reach the stage. One unit past caret place 1 and half a line down lands on the "i" of "first",
  // nearer its left edge than its right.
  const double x = area.x + origin.x + f.x + 1, y = area.y + origin.y + f.y + f.height / 2;
  stage.touch(TouchPhase::Began, x, y);
  stage.touch(TouchPhase::Ended, x, y);
  EXPECT_EQ(box->cursor(), 1u);
  box->typeText("I");
  EXPECT_EQ(box->text(), "fIirst lin!\n>second line");
}

// The caret is where typing shows up: however long the text, it stays inside the input.
TEST_F(WidgetsTest, TheTextScrollsToKeepTheCaretInView) {
  TextInputOptions options;
  options.x = 160;
  options.y = 100;
  options.width = 200;
  options.height = 40;
  options.multiline = true;
  TextInput* box = stage.root().newTextInput(options);
  options.multiline = false;
  options.y = 200;
  options.height = 30;
  TextInput* field = stage.root().newTextInput(options);
  const auto caretInside = [&](const TextInput& input) {
    // The displayed text and cursor are used rather than the stored ones, because the caret is
    // placed among the letters as drawn, which differ in a secure field.
    const Bounds caret = phone.graphics().caretBox(input.displayText(), input.textStyle(),
                                                   input.wrapWidth(), input.displayCursor());
    const Bounds area = input.textArea();
    const Point origin = input.textOrigin();
    const double left = origin.x + caret.x, top = origin.y + caret.y;
    return left >= area.x && left <= area.x + area.width && top >= area.y - 0.5 &&
           top + caret.height <= area.y + area.height + 0.5;
  };
  // Each line ends with a break, so the caret finishes on an empty seventh line, the hardest one
  // to keep in view.
  for (int line = 1; line <= 6; ++line) box->typeText("line " + std::to_string(line) + "\n");
  EXPECT_GT(box->fittingHeight(), 3 * box->height()) << "six lines do not fit in two";
  EXPECT_TRUE(caretInside(*box));
  EXPECT_LT(box->textOrigin().y, 0) << "scrolled to the last lines";
  box->setCursor(0);
  EXPECT_TRUE(caretInside(*box));
  // With the caret at the start the scroll must be gone entirely, not just far enough for the
  // caret to show.
  EXPECT_EQ(box->textOrigin().y, box->textArea().y) << "back at the top";

  field->typeText("a message much longer than the field is wide, typed to its very end");
  EXPECT_TRUE(caretInside(*field));
  // The single-line field scrolls sideways: its text starts left of the field so that the end,
  // where the caret is, can show.
  EXPECT_LT(field->textOrigin().x, 0);
  field->moveCursor(CursorMove::LineStart);
  EXPECT_TRUE(caretInside(*field));
  EXPECT_EQ(field->cursor(), 0u);
}

// A field's letters follow its height both ways: a lower field takes smaller ones, and a field
// made tall again has its own size back.
TEST_F(WidgetsTest, AFieldsLettersFollowItsHeight) {
  TextInputOptions options;
  options.width = 200;
  options.height = 40;
  options.fontSize = 16;
  TextInput* field = stage.root().newTextInput(options);
  const auto lineHeight = [&] {
    // The sample has an accented capital and letters that hang below the line, so it covers the
    // full height a line may need.
    return phone.graphics().measureText("Ágy", field->textStyle(), 0).height;
  };
  EXPECT_EQ(field->textStyle().fontSize, 16);

  field->setSize(200, 12);
  EXPECT_LT(field->textStyle().fontSize, 16);
  EXPECT_LE(lineHeight(), 12) << "the whole line fits the lower field";

  field->setSize(200, 40);
  // The size has to be worked out from the 16 in the options each time; working from the already
  // reduced size would leave the letters small.
  EXPECT_EQ(field->textStyle().fontSize, 16);
}

TEST_F(WidgetsTest, TextBoxTakesLineBreaksAndFieldsShowInScreenshots) {
  TextInputOptions options;
  options.x = 160;
  options.y = 100;
  options.width = 260;
  options.height = 80;
  options.multiline = true;
  options.placeholder = "Write a message";
  TextInput* box = stage.root().newTextInput(options);
  box->typeText("one\ntwo");
  // With multiline set the break goes into the text, where a single-line field would submit.
  EXPECT_EQ(box->text(), "one\ntwo");

  ASSERT_TRUE(stage.saveScreenshot(assets.output("before.png")));
  box->setText("");
  ASSERT_TRUE(stage.saveScreenshot(assets.output("after.png")));
  // Whole pictures are compared: the box with two typed lines must look different from the same
  // box once emptied.
  EXPECT_NE(testing::loadPicture(assets.output("before.png")),
            testing::loadPicture(assets.output("after.png")));
}

}  // namespace
}  // namespace qmv::engine
