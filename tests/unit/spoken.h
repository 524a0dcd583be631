#pragma once

#include <ostream>
#include <string>

#include "engine/accessibility.h"

namespace qmv::testing {

// An element as a screen reader names it: enough to compare a screen's reading order at a glance.
struct Spoken {
  engine::AccessibleRole role;
  std::string name;
  friend bool operator==(const Spoken&, const Spoken&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Spoken& spoken) {
  return out << static_cast<int>(spoken.role) << " '" << spoken.name << "'";
}

}  // namespace qmv::testing
