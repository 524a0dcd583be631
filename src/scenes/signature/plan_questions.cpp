/*
 * Lays four texts out as rows of a scrolling list and keeps the three check boxes beside them to a
 * single choice. The constructor measures each text to fix its row's height, and the list calls
 * back into renderRow, which draws the text and records its box in allSwitches_. A press goes
 * through pressed, which clears the other boxes before it tells the owner.
 */
#include "scenes/signature/plan_questions.h"

#include <algorithm>

#include "engine/graphics.h"
#include "engine/image.h"
#include "engine/stage.h"
#include "engine/text.h"
#include "scenes/signature/boxes.h"

namespace qmv::scenes::signature {

namespace {

// In a row with a box, the text side takes the left 80 percent and the box is centred in the rest.
constexpr double kTextShare = 0.8;
constexpr double kTextInset = 8;
constexpr double kBoxSize = 30;
constexpr double kFontSize = 13;
constexpr double kRowPadding = 8;

// A row 320 wide gives 320 * 0.8 - 8 = 248 beside a box and 312 without one. Measuring and drawing
// both wrap at this width; if they differed, the row heights would no longer fit the lines.
double textWidth(double rowWidth, bool withBox) {
  return (withBox ? rowWidth * kTextShare : rowWidth) - kTextInset;
}

}  // namespace

PlanQuestions::PlanQuestions(engine::Group& parent, engine::Transitions& transitions,
                             engine::Bounds area, std::array<std::string, kRows> texts,
                             OnChoice onChoice)
    : texts_(std::move(texts)), onChoice_(std::move(onChoice)) {
  engine::TableViewOptions options;
  options.left = area.x;
  options.top = area.y;
  options.width = area.width;
  options.height = area.height;
  options.noLines = true;
  options.backgroundColor = engine::colors::transparent;
  // Larger letters may cut the last question at the area's foot: the bar tells there is more.
  options.scrollHint = true;
  options.onRowRender = [this](const engine::RowRenderEvent& event) { renderRow(event); };
  list_ = std::make_unique<engine::TableView>(parent, transitions, options);
  // A quarter of the area each, or what a question's lines need at the reader's text size; the
  // list scrolls when they need more than the area.
  const engine::Stage& stage = parent.stage();
  const engine::TextStyle style = textStyle(stage);
  for (std::size_t row = 0; row < kRows; ++row) {
    const double lines =
        stage.graphics().measureText(texts_.at(row), style, textWidth(area.width, row > 0)).height;
    engine::RowOptions rowOptions;
    // In an area 400 high the floor is 100: a text 60 high needs only 76 with its padding, while
    // one 120 high takes 136.
    rowOptions.height =
        std::max({area.height / kRows, lines + 2 * kRowPadding, kBoxSize * stage.textScale()});
    rowOptions.rowColor = engine::colors::transparent;
    list_->insertRow(rowOptions);
  }
}

PlanQuestions::~PlanQuestions() {
  // The boxes go first: their images live in the rows' groups.
  allSwitches_.clear();
  list_.reset();
}

void PlanQuestions::render() {
  // renderRow appends, so boxes left here would stay in the list beside the new ones.
  allSwitches_.clear();
  list_->reloadData();
}

void PlanQuestions::setVisible(bool visible) { list_->view().setVisible(visible); }
bool PlanQuestions::isVisible() const { return list_->view().isVisible(); }

void PlanQuestions::renderRow(const engine::RowRenderEvent& event) {
  const bool withBox = event.index > 0;
  engine::TextOptions text;
  text.text = texts_.at(event.index);
  text.x = kTextInset;
  text.width = textWidth(event.width, withBox);
  text.style = textStyle(event.row.stage());
  engine::Text* label = event.row.newText(text);
  label->setAnchor(0, 0.5);
  label->setY(event.height / 2);
  if (!withBox) return;

  const int tag = static_cast<int>(event.index);
  engine::CheckBoxOptions box;
  box.sheetFile = boxes::kSheet;
  box.onFrame = boxes::kCheckBox;
  box.offFrame = boxes::kUncheckBox;
  // Midway between the text side's edge and the row's end: 320 * 1.8 / 2 = 288.
  box.x = event.width * (1 + kTextShare) / 2;
  box.y = event.height / 2;
  box.width = kBoxSize * event.row.stage().textScale();
  box.height = box.width;
  box.onPress = [this, tag](bool) { pressed(tag); };
  allSwitches_.push_back({tag, std::make_unique<engine::CheckBox>(event.row, box)});
  // The box answers the question beside it.
  allSwitches_.back().box->image().accessible().name = texts_.at(event.index);
}

engine::TextStyle PlanQuestions::textStyle(const engine::Stage& stage) {
  return {kFontSize * stage.textScale(), false, engine::TextAlign::Left};
}

void PlanQuestions::pressed(int tag) {
  bool anyChecked = false;
  // With box 1 on, pressing 3 clears 1 and reports (3, true); pressing 3 again reports (3, false).
  for (const Switch& other : allSwitches_) {
    if (other.tag != tag && other.box->isOn()) other.box->setState(false);
    anyChecked = anyChecked || other.box->isOn();
  }
  onChoice_(tag, anyChecked);
}

}  // namespace qmv::scenes::signature
