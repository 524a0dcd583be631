/*
 * Carries typed text from one tree of fields to another by walking both in the same order. No
 * field is remembered itself, only its placeholder and its count, so text finds its way back as
 * long as fields sharing a placeholder keep their order.
 */
#include "engine/kept_typing.h"

#include <functional>

#include "engine/display_object.h"
#include "engine/text_input.h"

namespace qmv::engine {

namespace {

// Every field under the group in the order it was built, with its place among the fields that
// share its placeholder.
void eachField(const Group& group, std::map<std::string, int>& seen,
               const std::function<void(TextInput&, const std::pair<std::string, int>&)>& visit) {
  for (const auto& child : group.children()) {
    if (const auto* inner = dynamic_cast<const Group*>(child.get())) {
      eachField(*inner, seen, visit);
    } else if (auto* field = dynamic_cast<TextInput*>(child.get())) {
      // Counts skipped fields too: with two "Name" fields, the first empty, the second is still
      // kept as ("Name", 1).
      visit(*field, {field->placeholder(), seen[field->placeholder()]++});
    }
  }
}

}  // namespace

KeptTyping KeptTyping::of(const Group& view) {
  KeptTyping kept;
  std::map<std::string, int> seen;
  eachField(view, seen, [&kept](TextInput& field, const std::pair<std::string, int>& key) {
    if (!field.isSecure() && !field.text().empty()) kept.texts_[key] = field.text();
  });
  return kept;
}

void KeptTyping::restoreInto(Group& view) const {
  if (texts_.empty()) return;
  std::map<std::string, int> seen;
  eachField(view, seen, [this](TextInput& field, const std::pair<std::string, int>& key) {
    const auto typed = texts_.find(key);
    // Checked again here, since the new field under this key may be a secure one.
    if (typed != texts_.end() && !field.isSecure()) field.enterText(typed->second);
  });
}

}  // namespace qmv::engine
