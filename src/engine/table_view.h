#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/color.h"
#include "engine/display_object.h"
#include "engine/loop.h"
#include "engine/transitions.h"

namespace qmv::engine {

class ScrollHint;

struct RowOptions {
  double height = 40;
  bool isCategory = false;  // a heading row, drawn on a grey band
  std::optional<Color> rowColor;
  nlohmann::json params = nlohmann::json::object();  // the screen's own data for the row
  // The height is a guess: the table asks TableViewOptions::measureRow for the row's own before
  // it draws the row, and in idle turns until every row is measured.
  bool estimated = false;
};

struct RowRenderEvent {
  std::size_t index;
  Group& row;  // origin at the row's top left; empty but for its background and separator
  double width;
  double height;
  bool isCategory;
  const nlohmann::json& params;
};

enum class RowTouchPhase { Press, Release, Cancelled };

struct RowTouchEvent {
  RowTouchPhase phase;
  std::size_t index;
  const nlohmann::json& params;
};

struct DragEvent {
  TouchPhase phase;
  double offset;  // how far the content is scrolled, from the top
};

struct TableViewOptions {
  double left = 0;
  double top = 0;
  double width = 320;
  double height = 480;
  bool noLines = false;
  // Room below the last row when scrolled to the end, so that it can stand clear of what covers
  // the table's foot.
  double endInset = 0;
  Color backgroundColor = colors::white;
  // A bar at the right edge while the rows are longer than the table, for a table whose screen
  // does not otherwise show that more is below.
  bool scrollHint = false;
  std::function<void(const RowRenderEvent&)> onRowRender;
  std::function<void(const RowTouchEvent&)> onRowTouch;
  std::function<void(const DragEvent&)> onDrag;
  // The height of an estimated row, measured; needed once a row is inserted as estimated.
  std::function<double(std::size_t index, const nlohmann::json& params)> measureRow;
};

// A scrolling list of rows. Only rows in or near view exist as display objects: the screen draws a
// row in onRowRender when it comes near view, and the table releases it again once it is far out
// of view. A row whose height is costly to know may come with an estimate: it is measured when it
// comes near view, and the rows out of view in idle turns, nearest to the view first; what is on
// screen never moves for it (a table scrolled to its end stays there). Dragging (or the mouse
// wheel) scrolls; a touch that does not drag is a row press and release.
class TableView {
 public:
  TableView(Group& parent, Transitions& transitions, TableViewOptions options);
  ~TableView();
  TableView(const TableView&) = delete;
  TableView& operator=(const TableView&) = delete;

  Group& view() const { return *view_; }
  double height() const { return options_.height; }
  // Shows less or more of the rows, from the same top; the scroll stays within the content.
  void setHeight(double height);

  void insertRow(RowOptions row);
  // Puts the rows above the first one, in their order. What is on screen stays where it stands
  // (a table at its end stays at its end), also under a finger or a scroll under way.
  void insertRowsAtTop(std::vector<RowOptions> rows);
  double rowHeight(std::size_t index) const;
  // The rows below move with it; a drawn row is drawn again at its new height.
  void setRowHeight(std::size_t index, double height);
  void deleteRow(std::size_t index);
  void deleteAllRows();
  // Draws every row near view again, for when the data behind them changed.
  void reloadData();
  // Rows inserted, resized or scrolled to between these are drawn once, at endUpdates, where
  // they stand then: a screen that fills the table and scrolls to its end draws only the end.
  void beginUpdates();
  void endUpdates();
  std::size_t numRows() const { return rows_.size(); }
  // How many rows still have an estimated height.
  std::size_t estimatedRows() const { return estimated_; }
  std::size_t renderedRows() const;
  // The drawn group of a row, or nothing when the row is not drawn now.
  Group* rowGroup(std::size_t index) const;

  double contentHeight() const;
  // The bar of a table made with `scrollHint`, else none.
  const ScrollHint* scrollHint() const { return hint_.get(); }
  double scrollOffset() const;
  double maxScrollOffset() const;
  // Moves to an offset (kept within the content) at once, or over time ms.
  void scrollTo(double offset, std::int64_t time = 0);

 private:
  struct Row {
    RowOptions options;
    double top = 0;
    Group* group = nullptr;
  };

  bool handleTouch(const TouchEvent& event);
  // A screen reader sees the table as a list that scrolls a page at a time.
  void speakAsList();
  std::optional<std::size_t> rowAt(double contentY) const;
  void setOffset(double offset);
  // Places the rows from `from` on below the ones before it.
  void placeRows(std::size_t from);
  void relayout(std::size_t from);
  // Moves the content from `offset` to `kept` (within the content), so that the same rows stay on
  // screen after rows above them changed; a drag or a scroll under way moves on with them.
  void keepOnScreen(double offset, double kept);
  // Measures the estimated rows among these and places the rows again, keeping what is on
  // screen where it stands.
  void measure(const std::vector<std::size_t>& indices);
  // Measures every estimated row that would be drawn at the offset now, until none is left.
  void measureRowsNearView();
  // One idle turn's share of the estimated rows out of view, and the next turn while any is left.
  void measureInIdleTurns();
  void scheduleIdleMeasuring();
  bool shouldDraw(const Row& row, double offset) const;
  bool shouldRelease(const Row& row, double offset) const;
  void updateRows();
  void render(std::size_t index);
  void release(std::size_t index);
  void releaseAll();
  void stopScrolling();

  Transitions& transitions_;
  TableViewOptions options_;
  std::shared_ptr<Group> view_;
  Rect* background_;
  std::unique_ptr<ScrollHint> hint_;
  Group* content_;
  std::vector<Row> rows_;
  // The rows that have a group now, so that scrolling looks at them and the rows in view only.
  std::vector<std::size_t> drawn_;
  std::optional<TransitionId> scroll_;
  // Where the scroll under way ends, and when.
  double scrollTarget_ = 0;
  std::int64_t scrollEndsMs_ = 0;
  double dragStartOffset_ = 0;
  bool dragging_ = false;
  std::optional<std::size_t> pressed_;
  int heldUpdates_ = 0;
  std::size_t estimated_ = 0;
  std::optional<TimerId> idleMeasuring_;
};

}  // namespace qmv::engine
