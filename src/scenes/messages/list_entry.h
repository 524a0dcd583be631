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

  bool isConversation() const { return type == Type::Therapist || type == Type::Parent; }
  // The entry's type as the conversation screen receives it in `viewType`.
  const char* typeName() const;
};

using ListEntries = std::vector<ListEntry>;

}  // namespace qmv::scenes
