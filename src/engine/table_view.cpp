/*
 * Shows a scrolling list in which only the rows near the view exist as display objects. rows_
 * holds each row's options, its top and, while it is drawn, its group; drawn_ lists the indices of
 * the drawn rows, so inserting above or deleting has to renumber it. Scrolling moves content_,
 * whose y is minus the offset. updateRows() then measures the estimated rows in reach, lets go of
 * far ones and renders near ones. Estimated rows further off are measured in idle turns of the
 * loop, with the offset corrected so that what is on screen stays put.
 */
#include "engine/table_view.h"

#include <algorithm>
#include <cmath>

#include "engine/loop.h"
#include "engine/scroll_hint.h"
#include "engine/shapes.h"
#include "engine/stage.h"

namespace qmv::engine {

namespace {

// A touch that moves further than this is a drag, not a row press.
constexpr double kDragSlop = 6;
const Color kCategoryColor{0.82, 0.85, 0.88, 1};
const Color kSeparatorColor{0.88, 0.88, 0.88, 1};
// Estimated rows out of view are measured a share at a time, a frame apart, so that no turn of
// the loop holds up a frame for long.
constexpr std::int64_t kIdleTurnMs = 16;
constexpr std::size_t kRowsPerIdleTurn = 64;
// A table scrolled this close to its end counts as at its end.
constexpr double kEndSlack = 0.5;

// A screen reader's scroll moves this much of the table's height, so that a row cut at the foot
// shows whole at the top.
constexpr double kPageShare = 0.8;

}  // namespace

// The table keeps a share in its view, so the destructor can still reach the view after the parent
// has let it go.
TableView::TableView(Group& parent, Transitions& transitions, TableViewOptions options)
    : transitions_(transitions),
      options_(std::move(options)),
      view_(std::static_pointer_cast<Group>(parent.newGroup()->shared_from_this())) {
  view_->setPosition(options_.left, options_.top);
  view_->setClip(Bounds{0, 0, options_.width, options_.height});
  speakAsList();
  background_ = view_->newRect(0, 0, options_.width, options_.height);
  background_->setAnchor(0, 0);
  background_->setFillColor(options_.backgroundColor);
  content_ = view_->newGroup();
  // Made after content_, so that the bar lies above the rows.
  if (options_.scrollHint) {
    hint_ = std::make_unique<ScrollHint>(*view_, 0, 0, options_.width, options_.height);
  }
  view_->setTouchListener([this](const TouchEvent& event) { return handleTouch(event); });
  view_->setWheelListener([this](double deltaY) {
    stopScrolling();
    setOffset(scrollOffset() + deltaY);
    return true;
  });
}

TableView::~TableView() {
  // The running scroll and the idle turn both call back into this table, so both must be cancelled
  // before it goes.
  stopScrolling();
  if (idleMeasuring_) view_->stage().loop().cancel(*idleMeasuring_);
  // The view may outlive the table in a reader's hands; its actions must not reach back.
  view_->accessible() = {};
  view_->removeSelf();
}

void TableView::speakAsList() {
  AccessibleTraits& spoken = view_->accessible();
  spoken.role = AccessibleRole::List;
  // In a table 500 high a page is 400, so the last 100 of the old view stay in sight.
  speakAsScrolling(spoken, [this](int direction) {
    scrollTo(scrollOffset() + direction * options_.height * kPageShare);
  });
}

void TableView::setHeight(double height) {
  height = std::max(0.0, height);
  if (height == options_.height) return;
  options_.height = height;
  view_->setClip(Bounds{0, 0, options_.width, height});
  background_->setSize(options_.width, height);
  if (hint_) hint_->setHeight(height);
  // Sets the same offset again to bring it within the new limit and draw the rows now in reach:
  // with 1000 of content and no end inset, growing from 400 to 700 lowers the limit from 600 to
  // 300.
  setOffset(scrollOffset());
}

void TableView::insertRow(RowOptions row) {
  const double top = contentHeight();
  if (row.estimated) ++estimated_;
  rows_.push_back({std::move(row), top, nullptr});
  // The rows before it and the scroll stay as they were: only the new row may need drawing.
  const std::size_t index = rows_.size() - 1;
  // Asked again after measuring, which may change both the row's height and the offset.
  if (heldUpdates_ == 0 && shouldDraw(rows_.back(), scrollOffset())) {
    measure({index});
    if (shouldDraw(rows_[index], scrollOffset())) render(index);
  }
  scheduleIdleMeasuring();
}

void TableView::insertRowsAtTop(std::vector<RowOptions> rows) {
  if (rows.empty()) return;
  // Both are read before the rows go in, since the insertion changes the limit. At offset 100,
  // three rows of 40 above move the offset to 220, and the same rows stay in view.
  const double offset = scrollOffset();
  const bool atEnd = offset >= maxScrollOffset() - kEndSlack;
  double added = 0;
  std::vector<Row> above;
  above.reserve(rows.size());
  for (RowOptions& row : rows) {
    if (row.estimated) ++estimated_;
    added += row.height;
    above.push_back({std::move(row), 0, nullptr});
  }
  const std::size_t count = above.size();
  rows_.insert(rows_.begin(), std::make_move_iterator(above.begin()),
               std::make_move_iterator(above.end()));
  // The drawn rows and the pressed one keep their groups and state; only their indices move down
  // by the number of new rows.
  for (std::size_t& drawn : drawn_) drawn += count;
  if (pressed_) *pressed_ += count;
  placeRows(0);
  keepOnScreen(offset, atEnd ? maxScrollOffset() : offset + added);
  updateRows();
  scheduleIdleMeasuring();
}

double TableView::rowHeight(std::size_t index) const {
  return index < rows_.size() ? rows_[index].options.height : 0;
}

void TableView::setRowHeight(std::size_t index, double height) {
  if (index >= rows_.size() || rows_[index].options.height == height) return;
  // The group was laid out for the old height, so it goes; relayout() renders the row again if it
  // is in reach.
  release(index);
  rows_[index].options.height = height;
  relayout(index);
}

void TableView::deleteRow(std::size_t index) {
  if (index >= rows_.size()) return;
  // Released first, while `index` still names this row in drawn_. Afterwards the indices behind it
  // close up: with 4, 5 and 6 drawn, deleting 5 leaves 4 and 5.
  release(index);
  if (rows_[index].options.estimated) --estimated_;
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  for (std::size_t& drawn : drawn_) {
    if (drawn > index) --drawn;
  }
  // A press under way is forgotten, so its row listener hears neither Release nor Cancelled.
  pressed_.reset();
  relayout(index);
}

void TableView::deleteAllRows() {
  releaseAll();
  rows_.clear();
  estimated_ = 0;
  pressed_.reset();
  relayout(0);
}

void TableView::reloadData() {
  // Only the groups go, so that the rows in reach are rendered afresh; heights and offset stay.
  // While updates are held nothing is drawn until the last endUpdates().
  releaseAll();
  updateRows();
}

// Calls nest: drawing resumes when each has had its endUpdates().
void TableView::beginUpdates() { ++heldUpdates_; }

void TableView::endUpdates() {
  // A surplus call stops at the first test, before the unsigned count could wrap below zero.
  if (heldUpdates_ == 0 || --heldUpdates_ > 0) return;
  updateRows();
  scheduleIdleMeasuring();
}

std::size_t TableView::renderedRows() const { return drawn_.size(); }

Group* TableView::rowGroup(std::size_t index) const {
  return index < rows_.size() ? rows_[index].group : nullptr;
}

double TableView::contentHeight() const {
  return rows_.empty() ? 0 : rows_.back().top + rows_.back().options.height;
}

double TableView::scrollOffset() const { return -content_->y(); }

double TableView::maxScrollOffset() const {
  // With 1000 of content, an end inset of 20 and a height of 400 the limit is 620; content that
  // fits gives 0.
  return std::max(0.0, contentHeight() + options_.endInset - options_.height);
}

void TableView::scrollTo(double offset, std::int64_t time) {
  stopScrolling();
  offset = std::clamp(offset, 0.0, maxScrollOffset());
  if (time <= 0) {
    setOffset(offset);
    return;
  }
  // keepOnScreen() needs the target and the end time to restart this scroll when rows change
  // height on the way.
  scrollTarget_ = offset;
  scrollEndsMs_ = view_->stage().loop().monotonicNow() + time;
  TransitionOptions move;
  move.y = -offset;
  move.time = time;
  move.easing = Easing::OutCubic;
  // The transition only moves content_, so the rows coming into reach have to be drawn at each
  // frame.
  move.onFrame = [this] { updateRows(); };
  move.onComplete = [this] { scroll_.reset(); };
  scroll_ = transitions_.to(*content_, std::move(move));
}

void TableView::stopScrolling() {
  if (scroll_) transitions_.cancel(*scroll_);
  scroll_.reset();
}

void TableView::setOffset(double offset) {
  content_->setY(-std::clamp(offset, 0.0, maxScrollOffset()));
  updateRows();
}

// Sums the heights downwards from a row whose predecessors are already placed: heights 40, 60 and
// 50 give tops 0, 40 and 100. The searches in this class rely on rows_ being in this order.
void TableView::placeRows(std::size_t from) {
  double top = from == 0 ? 0 : rows_[from - 1].top + rows_[from - 1].options.height;
  for (std::size_t i = from; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    row.top = top;
    if (row.group) row.group->setY(top);
    top += row.options.height;
  }
}

void TableView::relayout(std::size_t from) {
  placeRows(from);
  // The content may have become shorter, so the offset is clamped again.
  setOffset(scrollOffset());
}

void TableView::measure(const std::vector<std::size_t>& indices) {
  if (estimated_ == 0 || !options_.measureRow) return;
  const double offset = scrollOffset();
  const bool atEnd = offset >= maxScrollOffset() - kEndSlack;
  // The row at the top of the view keeps its place on screen, unless the view is at the end.
  const auto anchor =
      static_cast<std::size_t>(std::partition_point(rows_.begin(), rows_.end(),
                                                    [offset](const Row& row) {
                                                      return row.top + row.options.height <= offset;
                                                    }) -
                               rows_.begin());
  // At offset 500 an anchor with its top at 480 stands at -20. If the rows above it grow by 30 its
  // top becomes 510, and the offset kept below is 530.
  const double anchorOnScreen = anchor < rows_.size() ? rows_[anchor].top - offset : 0;
  std::size_t from = rows_.size();
  for (const std::size_t index : indices) {
    Row& row = rows_[index];
    if (!row.options.estimated) continue;
    // Cleared before the height is asked for, so a row is measured once, even if its height turns
    // out as estimated.
    row.options.estimated = false;
    --estimated_;
    const double height = options_.measureRow(index, row.options.params);
    if (height == row.options.height) continue;
    release(index);
    row.options.height = height;
    from = std::min(from, index);
  }
  // No height differed from its estimate, so nothing has to move.
  if (from == rows_.size()) return;
  placeRows(from);
  double kept = offset;
  if (atEnd) {
    kept = maxScrollOffset();
  } else if (anchor < rows_.size()) {
    kept = rows_[anchor].top - anchorOnScreen;
  }
  keepOnScreen(offset, kept);
}

// Moves the offset without drawing, because measure() may call it from within updateRows(); the
// drawing is left to the callers.
void TableView::keepOnScreen(double offset, double kept) {
  kept = std::clamp(kept, 0.0, maxScrollOffset());
  const double shift = kept - offset;
  if (shift == 0) return;
  content_->setY(-kept);
  // A drag counts from its start offset, so that moves too; otherwise the next Moved would undo
  // the correction.
  dragStartOffset_ += shift;
  // A scroll under way goes on to the same rows, in the time it had left.
  if (scroll_) {
    const std::int64_t left = scrollEndsMs_ - view_->stage().loop().monotonicNow();
    // At least 1 ms, since a time of 0 would send scrollTo() through setOffset() and so back into
    // updateRows().
    scrollTo(scrollTarget_ + shift, std::max<std::int64_t>(left, 1));
  }
}

void TableView::measureRowsNearView() {
  // Rows that turn out shorter than estimated let further rows into reach, so the search is
  // repeated until it finds no estimate there. It ends because each pass settles at least one.
  while (estimated_ > 0 && options_.measureRow) {
    const double offset = scrollOffset();
    const double drawFrom = offset - options_.height / 2;
    auto first = std::partition_point(rows_.begin(), rows_.end(), [drawFrom](const Row& row) {
      return row.top + row.options.height < drawFrom;
    });
    std::vector<std::size_t> due;
    for (auto i = static_cast<std::size_t>(first - rows_.begin());
         i < rows_.size() && shouldDraw(rows_[i], offset); ++i) {
      if (rows_[i].options.estimated) due.push_back(i);
    }
    if (due.empty()) return;
    measure(due);
  }
}

void TableView::scheduleIdleMeasuring() {
  if (idleMeasuring_ || estimated_ == 0 || !options_.measureRow) return;
  idleMeasuring_ = view_->stage().loop().after(kIdleTurnMs, [this] {
    // Cleared first, or scheduleIdleMeasuring() would take this finished turn for one still
    // waiting.
    idleMeasuring_.reset();
    measureInIdleTurns();
  });
}

void TableView::measureInIdleTurns() {
  if (heldUpdates_ == 0) {
    // Nearest to the view first: upwards from the top of the view, then downwards below it.
    const double offset = scrollOffset();
    const auto top = static_cast<std::size_t>(
        std::partition_point(rows_.begin(), rows_.end(),
                             [offset](const Row& row) { return row.top < offset; }) -
        rows_.begin());
    std::vector<std::size_t> due;
    // The rows above have first claim on the share: if 20 of them are estimated, 44 are left for
    // the rows below.
    for (std::size_t i = top; i-- > 0 && due.size() < kRowsPerIdleTurn;) {
      if (rows_[i].options.estimated) due.push_back(i);
    }
    for (std::size_t i = top; i < rows_.size() && due.size() < kRowsPerIdleTurn; ++i) {
      if (rows_[i].options.estimated) due.push_back(i);
    }
    measure(due);
    updateRows();
  }
  // Books the next turn until no estimate is left; while updates are held the turns go on but
  // measure nothing.
  scheduleIdleMeasuring();
}

// Rows within half a view of the visible part are drawn; rows more than two views away are let
// go, so scrolling back and forth a little does not draw the same rows over and over.
bool TableView::shouldDraw(const Row& row, double offset) const {
  const double h = options_.height;
  return row.top + row.options.height >= offset - h / 2 && row.top <= offset + 1.5 * h;
}

// With a view 400 high at offset 1000, rows are drawn if they end at 800 or later and start at
// 1600 or earlier, but let go only if they end before 200 or start after 2200.
bool TableView::shouldRelease(const Row& row, double offset) const {
  const double h = options_.height;
  return row.top + row.options.height < offset - 2 * h || row.top > offset + 3 * h;
}

void TableView::updateRows() {
  if (heldUpdates_ > 0) return;
  // Comes before the offset is read, since measuring may change the offset as well as the rows'
  // places.
  measureRowsNearView();
  const double offset = scrollOffset();
  // Goes backwards because release() takes the entry out of drawn_, which shifts only the entries
  // already visited.
  for (std::size_t k = drawn_.size(); k-- > 0;) {
    if (shouldRelease(rows_[drawn_[k]], offset)) release(drawn_[k]);
  }
  // Rows lie in order of their tops and bottoms, so the rows to draw are one run found by search.
  const double drawFrom = offset - options_.height / 2;
  auto first = std::partition_point(rows_.begin(), rows_.end(), [drawFrom](const Row& row) {
    return row.top + row.options.height < drawFrom;
  });
  for (auto i = static_cast<std::size_t>(first - rows_.begin());
       i < rows_.size() && shouldDraw(rows_[i], offset); ++i) {
    if (!rows_[i].group) render(i);
  }
  if (hint_) hint_->update(offset, contentHeight());
}

void TableView::render(std::size_t index) {
  Row& row = rows_[index];
  const RowOptions& o = row.options;
  row.group = content_->newGroup();
  // The group and its index are in place before onRowRender runs, so rowGroup() already answers
  // for this row there.
  drawn_.push_back(index);
  row.group->setY(row.top);
  row.group->accessible().role = AccessibleRole::ListItem;
  Rect* background = row.group->newRect(0, 0, options_.width, o.height);
  background->setAnchor(0, 0);
  background->setFillColor(o.rowColor.value_or(o.isCategory ? kCategoryColor : colors::white));
  if (!options_.noLines) {
    // Half a unit above the foot keeps the line, 1 wide, inside the row: at height 40 it covers 39
    // to 40.
    row.group->newLine(0, o.height - 0.5, options_.width, o.height - 0.5)
        ->setStroke(kSeparatorColor, 1);
  }
  if (!options_.onRowRender) return;
  Group& group = *row.group;
  const RowRenderEvent event{index, group, options_.width, o.height, o.isCategory, o.params};
  view_->stage().loop().guard([&] { options_.onRowRender(event); });
}

void TableView::release(std::size_t index) {
  Row& row = rows_[index];
  if (!row.group) return;
  row.group->removeSelf();
  row.group = nullptr;
  std::erase(drawn_, index);
}

void TableView::releaseAll() {
  // Does not go through release(), which would erase from drawn_ while this loop walks it.
  for (const std::size_t index : drawn_) {
    rows_[index].group->removeSelf();
    rows_[index].group = nullptr;
  }
  drawn_.clear();
}

std::optional<std::size_t> TableView::rowAt(double contentY) const {
  // Finds the first row that starts below the point; the one before it is the candidate. With tops
  // 0, 40 and 100, 39 falls in row 0 and 40 in row 1. A point above the first row or past the last
  // gives nothing.
  const auto it = std::upper_bound(rows_.begin(), rows_.end(), contentY,
                                   [](double y, const Row& row) { return y < row.top; });
  if (it == rows_.begin()) return std::nullopt;
  const auto index = static_cast<std::size_t>(it - rows_.begin()) - 1;
  if (contentY >= rows_[index].top + rows_[index].options.height) return std::nullopt;
  return index;
}

// Began presses a row, a move beyond the slop turns the press into a drag, and the end releases
// what is still pressed. Returning true from Began makes the view the touch's focus, so the drag
// goes on outside its bounds.
bool TableView::handleTouch(const TouchEvent& event) {
  Loop& loop = view_->stage().loop();
  const auto tellRow = [&](RowTouchPhase phase) {
    if (!pressed_ || !options_.onRowTouch || *pressed_ >= rows_.size()) return;
    const RowTouchEvent touch{phase, *pressed_, rows_[*pressed_].options.params};
    loop.guard([&] { options_.onRowTouch(touch); });
  };
  const auto tellDrag = [&](TouchPhase phase) {
    if (!options_.onDrag) return;
    const DragEvent drag{phase, scrollOffset()};
    loop.guard([&] { options_.onDrag(drag); });
  };
  const double dy = event.y - event.yStart;
  switch (event.phase) {
    case TouchPhase::Began: {
      stopScrolling();
      dragStartOffset_ = scrollOffset();
      dragging_ = false;
      const double top = view_->parentOrigin().y + view_->y();
      // Turns the touch into a place in the content: with the table's top at 100 and offset 250, a
      // touch at 130 falls at 280.
      pressed_ = rowAt(event.y - top + scrollOffset());
      tellRow(RowTouchPhase::Press);
      tellDrag(TouchPhase::Began);
      break;
    }
    case TouchPhase::Moved:
      if (!dragging_ && std::abs(dy) > kDragSlop) {
        dragging_ = true;
        tellRow(RowTouchPhase::Cancelled);
        pressed_.reset();
      }
      if (dragging_) {
        // The whole way from the start counts, slop included: from offset 200, a finger moved up
        // by 7 gives 207.
        setOffset(dragStartOffset_ - dy);
        tellDrag(TouchPhase::Moved);
      }
      break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
      // After a drag pressed_ is empty, so the row hears no Release; onDrag hears the end of a
      // touch even if nothing was dragged.
      tellRow(event.phase == TouchPhase::Ended ? RowTouchPhase::Release : RowTouchPhase::Cancelled);
      pressed_.reset();
      tellDrag(event.phase);
      break;
  }
  return true;
}

}  // namespace qmv::engine
