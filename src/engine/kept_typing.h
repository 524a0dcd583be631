#pragma once

#include <map>
#include <string>
#include <utility>

namespace qmv::engine {

class Group;

// What the reader typed into a screen's fields and not yet sent, kept while the screen is built
// again (for a new text size): each field's text by its placeholder and its place among the
// fields with that placeholder. A password is not kept: its field comes back empty, and it is
// the only typing a rebuild loses.
class KeptTyping {
 public:
  static KeptTyping of(const Group& view);
  // Typed back into the new screen's fields as one edit each, so the screen hears it as typing.
  void restoreInto(Group& view) const;

 private:
  std::map<std::pair<std::string, int>, std::string> texts_;
};

}  // namespace qmv::engine
