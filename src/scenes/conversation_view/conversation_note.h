#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/language.h"

namespace qmv::engine {
class DisplayObject;
class TableView;
}  // namespace qmv::engine

namespace qmv::scenes {

struct ConversationLayout;

std::string emptyConversationText(core::Language language);
std::string unloadedConversationText(core::Language language);
std::string retryLabel(core::Language language);
// In place of the composer of a conversation with a partner the list no longer shows (`partnerKind`
// "therapist": one who no longer treats the child; "parent": a family no longer on the list).
std::string closedConversationText(core::Language language, const std::string& partnerKind);

// Where a conversation's rows would be, it says why there are none: that there are no messages,
// or that they could not be loaded, with a button to load them again, so that a failed load is
// not taken for an empty conversation. The note lives on the table, so a new table of the next
// showing starts without it.
class ConversationNote {
 public:
  void showEmpty(engine::TableView& table, const ConversationLayout& layout,
                 core::Language language);
  void showUnloaded(engine::TableView& table, const ConversationLayout& layout,
                    core::Language language, std::function<void()> retry);
  void hide();
  bool isShown() const { return !parts_.empty() && !parts_.front().expired(); }

 private:
  // The text's bottom edge.
  double showText(engine::TableView& table, const ConversationLayout& layout,
                  const std::string& text);

  std::vector<std::weak_ptr<engine::DisplayObject>> parts_;
};

}  // namespace qmv::scenes
