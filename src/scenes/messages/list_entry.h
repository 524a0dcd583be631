#pragma once

#include <string>
#include <vector>

namespace qmv::scenes {

// One row of the conversation list.
struct ListEntry {
  enum class Type { Divider, Therapist, Parent, Button };

  Type type = Type::Divider;
  long long id = -1;  // -1 for section headers and the signature row
  std::string name;
  // A parent's therapist row: the parent's children whose patient file names the therapist.
  std::vector<std::string> children{};
  // A partner the list no longer shows, who still has unread messages for the viewer: they can
  // be read and answered, but no new text goes to them.
  bool former = false;

  bool isConversation() const { return type == Type::Therapist || type == Type::Parent; }
  // The entry's type as the conversation screen receives it in `viewType`.
  const char* typeName() const;
};

using ListEntries = std::vector<ListEntry>;

}  // namespace qmv::scenes
