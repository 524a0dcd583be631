/*
 * Gives each row type its fixed lowercase name; a value outside the enum falls through to
 * "divider".
 */
#include "scenes/messages/list_entry.h"

namespace qmv::scenes {

const char* ListEntry::typeName() const {
  switch (type) {
    case Type::Divider:
      return "divider";
    case Type::Therapist:
      return "therapist";
    case Type::Parent:
      return "parent";
    case Type::Button:
      return "button";
  }
  return "divider";
}

}  // namespace qmv::scenes
