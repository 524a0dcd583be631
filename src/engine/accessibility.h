#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace qmv::engine {

class DisplayObject;
class Stage;

// What a screen reader is told an object is. None: the object is not an element of its own
// (decoration, or a group whose children speak for themselves).
enum class AccessibleRole {
  None,
  Button,
  TextField,
  StaticText,
  List,
  ListItem,
  CheckBox,
  Image,
  Alert,
  BusyIndicator,
};

enum class AccessibleAction { Press, Focus, SetText, ScrollUp, ScrollDown };

struct AccessibleState {
  bool focusable = false;
  bool focused = false;
  bool disabled = false;
  bool checkable = false;
  bool checked = false;
  bool selected = false;
  bool secure = false;     // a password field: its value is not read out
  bool multiline = false;  // a text box rather than a field
  friend bool operator==(const AccessibleState&, const AccessibleState&) = default;
};

// What a screen says about one of its objects where the defaults (below) fall short: a name for
// an image or a button without text of its own, a state only the screen knows, an action of the
// object's own. Every field left empty keeps the default.
struct AccessibleTraits {
  std::optional<AccessibleRole> role;
  std::optional<std::string> name;
  std::string description;
  std::optional<bool> checked;
  bool disabled = false;
  bool selected = false;
  // Actions the object carries out itself, before the defaults; true when it did.
  std::function<bool(AccessibleAction)> onAction;
  std::vector<AccessibleAction> extraActions;
};

// One element as a screen reader sees it now. The rectangle is in content coordinates and holds
// only what is in view (inside every clip above the object).
struct AccessibleElement {
  AccessibleRole role = AccessibleRole::None;
  std::string name;
  std::string description;
  std::string value;
  AccessibleState state;
  Bounds rect;
  std::vector<AccessibleAction> actions;
};

// The defaults, from what the widgets know: a text is static text named by its text; an image
// button is a button named by the texts drawn on it (which then are no elements of their own); a
// text input is a text field named by its placeholder, its value the text (dots when secure);
// an image is an element only when the screen names or describes it; a list item is named by
// its texts in reading order; an alert by its title, its message the description.
AccessibleRole accessibleRole(const DisplayObject& object);
AccessibleElement describe(const DisplayObject& object);

// Whether the object is an element a screen reader reaches now: on the stage, shown (itself and
// every group above it) and not a part of another element's name.
bool isExposed(const DisplayObject& object);
// The elements right under an element, or under the screen itself for nullptr, in reading order:
// top to bottom, then left to right; what the overlay holds (alerts, the busy indicator) after
// the screen. A group that is no element passes its children up.
std::vector<std::shared_ptr<DisplayObject>> accessibleChildren(const Stage& stage,
                                                               const DisplayObject* element);
// The element an exposed object belongs to, or nullptr for the screen itself.
DisplayObject* accessibleParent(const DisplayObject& object);
// The element that has the reader's focus: the newest open alert, which holds it while it is
// open and gives it back as it closes; else the text input that has the keyboard; else none.
DisplayObject* accessibleFocus(const Stage& stage);

// Carries out an action the way a finger or the keyboard would: a press is a tap at the centre of
// the part in view, through the stage's touch handling; focus gives a text input the keyboard;
// setting the text types it into the input as one edit. False when the object cannot do it.
bool performAccessibleAction(DisplayObject& object, AccessibleAction action,
                             const std::string& text = {});

// What changed for the screen reader since the last look.
enum class AccessibleChangeKind {
  Shown,   // a new element, or one that came back into view
  Hidden,  // an element that left the view or the stage
  NameChanged,
  ValueChanged,
  StateChanged,
  FocusChanged,  // the element now has the focus
  AlertShown,
  ScreenChanged,  // most of the screen's elements were replaced: a new screen
};

struct AccessibleChange {
  AccessibleChangeKind kind;
  // Null for an element that is gone, and for a screen change.
  std::shared_ptr<DisplayObject> object;
  const DisplayObject* key = nullptr;  // the element's identity, also once it is gone
  AccessibleState before;
  AccessibleState after;
};

// Compares the stage's elements with what it saw on the last look, so that a screen reader hears
// of a new screen, an alert, a row added, a badge or a busy indicator that changed.
class AccessibleTracker {
 public:
  std::vector<AccessibleChange> look(const Stage& stage);

 private:
  struct Seen {
    std::weak_ptr<DisplayObject> object;
    AccessibleRole role;
    std::string name;
    std::string value;
    AccessibleState state;
  };
  std::map<const DisplayObject*, Seen> seen_;
  const DisplayObject* focus_ = nullptr;
};

}  // namespace qmv::engine
