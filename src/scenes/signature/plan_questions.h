#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/check_box.h"
#include "engine/geometry.h"
#include "engine/table_view.h"
#include "engine/text.h"

namespace qmv::engine {
class Stage;
}  // namespace qmv::engine

namespace qmv::scenes::signature {

// The holiday question over the canvas: the plan title, the schedule line and two more answers,
// the last three each with a check box. The boxes act as one choice: pressing one unchecks the
// others.
class PlanQuestions {
 public:
  static constexpr std::size_t kRows = 4;
  // With the box's tag (1 to 3) and whether any box is checked now.
  using OnChoice = std::function<void(int tag, bool anyChecked)>;

  PlanQuestions(engine::Group& parent, engine::Transitions& transitions, engine::Bounds area,
                std::array<std::string, kRows> texts, OnChoice onChoice);
  ~PlanQuestions();
  PlanQuestions(const PlanQuestions&) = delete;
  PlanQuestions& operator=(const PlanQuestions&) = delete;

  // Draws the rows again with new, unchecked boxes.
  void render();
  void setVisible(bool visible);
  bool isVisible() const;

  struct Switch {
    int tag;  // the row number less one
    std::unique_ptr<engine::CheckBox> box;
  };
  // The boxes of rows 2 to 4, in row order.
  const std::vector<Switch>& allSwitches() const { return allSwitches_; }
  engine::TableView& list() const { return *list_; }

 private:
  void renderRow(const engine::RowRenderEvent& event);
  void pressed(int tag);

  std::array<std::string, kRows> texts_;
  OnChoice onChoice_;
  static engine::TextStyle textStyle(const engine::Stage& stage);

  std::unique_ptr<engine::TableView> list_;
  std::vector<Switch> allSwitches_;
};

}  // namespace qmv::scenes::signature
