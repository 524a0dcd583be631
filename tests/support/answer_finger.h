#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "support/e2e_phone.h"

namespace qmv::testing {

// A finger on the answer rows of an end-to-end phone's open conversation: it finds a message's
// row, scrolls it into view and taps its buttons on the stage, as a parent does.
class AnswerFinger {
 public:
  AnswerFinger(LiveBackend& live, E2EPhone& phone) : live_(live), phone_(phone) {}

  // The table row of the first loaded message whose text holds the part.
  std::optional<std::size_t> rowOf(const std::string& part) {
    const auto& messages = phone_.conversation().messages();
    for (std::size_t i = 0; i < messages.size(); ++i) {
      if (messages[i]->record.text.find(part) != std::string::npos) {
        return phone_.conversation().rowOfMessage(i);
      }
    }
    return std::nullopt;
  }

  // Scrolls until the row is drawn, then puts its bottom at the bottom of the view (or its top
  // at the top, for a row taller than the view).
  bool show(std::size_t row) {
    engine::TableView& table = *phone_.conversation().table();
    const double view = table.view().contentBounds().height;
    for (std::size_t step = 0; step <= table.numRows() && !table.rowGroup(row); ++step) {
      std::size_t firstDrawn = 0;
      while (firstDrawn < table.numRows() && !table.rowGroup(firstDrawn)) ++firstDrawn;
      table.scrollTo(table.scrollOffset() + (row < firstDrawn ? -view : view));
    }
    const engine::Group* group = table.rowGroup(row);
    if (!group) return false;
    const double top = group->y();
    const double height = group->bounds().height;
    table.scrollTo(height > view ? top : top + height - view);
    return table.rowGroup(row) != nullptr;
  }

  // The labels of the buttons the row shows, and its status labels.
  std::vector<std::string> shownButtons(std::size_t row) {
    std::vector<std::string> labels;
    for (const auto& [button, label] : controls(row)) {
      if (button->isVisible()) labels.push_back(label->text());
    }
    return labels;
  }

  // Taps the nth shown button with the label once nothing covers the screen.
  bool tap(std::size_t row, const std::string& label, std::size_t nth = 0) {
    if (!live_.waitUntil([&] {
          return !phone_.platform().activity().isOn() && phone_.platform().alerts().open().empty();
        })) {
      return false;
    }
    if (!show(row)) return false;
    for (const auto& [button, text] : controls(row)) {
      if (!button->isVisible() || text->text() != label || nth-- > 0) continue;
      phone_.tap(*button);
      return true;
    }
    return false;
  }

  // Waits for an alert with the message and presses one of its buttons.
  bool answer(const std::string& message, int button) {
    return live_.waitUntil([&] {
      for (const auto& alert : phone_.platform().alerts().open()) {
        if (alert.message != message) continue;
        phone_.platform().alerts().press(alert.id, button);
        return true;
      }
      return false;
    });
  }

 private:
  std::vector<std::pair<engine::ImageButton*, engine::Text*>> controls(std::size_t row) {
    std::vector<std::pair<engine::ImageButton*, engine::Text*>> found;
    const engine::Group* group = phone_.conversation().table()->rowGroup(row);
    if (!group) return found;
    const auto& children = group->children();
    for (std::size_t i = 0; i + 1 < children.size(); ++i) {
      auto* button = dynamic_cast<engine::ImageButton*>(children[i].get());
      auto* label = dynamic_cast<engine::Text*>(children[i + 1].get());
      if (button && label) found.emplace_back(button, label);
    }
    return found;
  }

  LiveBackend& live_;
  E2EPhone& phone_;
};

}  // namespace qmv::testing
