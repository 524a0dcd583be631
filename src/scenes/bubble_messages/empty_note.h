#pragma once

#include <memory>
#include <string>

#include "core/language.h"

namespace qmv::engine {
class DisplayObject;
class TableView;
}  // namespace qmv::engine

namespace qmv::scenes {

struct ConversationLayout;

std::string emptyConversationText(core::Language language);

// Where an empty conversation's rows would be, it says that there are none. The note lives on
// the table, so a new table of the next showing starts without it.
class EmptyNote {
 public:
  void show(engine::TableView& table, const ConversationLayout& layout, core::Language language);
  void hide();
  bool isShown() const { return !note_.expired(); }

 private:
  std::weak_ptr<engine::DisplayObject> note_;
};

}  // namespace qmv::scenes
