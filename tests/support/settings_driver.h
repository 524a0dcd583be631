#pragma once

#include <string>

#include "app/scene_names.h"
#include "engine/accessibility.h"
#include "engine/platform.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "scenes/settings/settings_scene.h"
#include "support/signature_driver.h"

namespace qmv::testing {

// Finds the settings' rows as a reader does: their list scrolled a page at a time until the row
// shows whole.
class SettingsDriver {
 public:
  explicit SettingsDriver(engine::Platform& platform) : platform_(platform) {}

  engine::TableView* table() const {
    auto* screen =
        dynamic_cast<scenes::SettingsScene*>(platform_.scenes().loadedScene(app::scene::kSettings));
    return screen ? screen->table() : nullptr;
  }

  // The row's text when it stands whole in the list's view.
  const engine::Text* inView(const std::string& label) const {
    const engine::TableView* list = table();
    const engine::Text* shown = SignatureDriver(platform_.stage()).findText(label);
    if (!list || !shown) return nullptr;
    const engine::Bounds at = shown->contentBounds();
    const engine::Bounds view = list->view().contentBounds();
    const bool whole = at.y >= view.y && at.y + at.height <= view.y + list->height();
    return whole ? shown : nullptr;
  }

  // The row's text, scrolled into view first; nothing when it never shows.
  const engine::Text* reach(const std::string& label) {
    engine::TableView* list = table();
    if (!list) return nullptr;
    for (int page = 0; page < kPages && !inView(label); ++page) {
      const engine::Text* shown = SignatureDriver(platform_.stage()).findText(label);
      const bool below = shown && shown->contentBounds().y > list->view().contentBounds().y;
      engine::performAccessibleAction(list->view(), below ? engine::AccessibleAction::ScrollDown
                                                          : engine::AccessibleAction::ScrollUp);
    }
    return inView(label);
  }

 private:
  static constexpr int kPages = 8;
  engine::Platform& platform_;
};

}  // namespace qmv::testing
