/*
 * Presents the stage's drawing tree to a screen reader as a smaller tree of elements with roles,
 * names, states and actions. accessibleRole() decides what an object is, isExposed() whether it
 * stands on its own, and describe() what is said about it; accessibleChildren() links the exposed
 * elements, passing through groups that have no role. These queries read the live tree, while
 * AccessibleTracker keeps the picture of its last look and reports the differences. A press
 * travels the other way, as a touch sent to the stage.
 */
#include "engine/accessibility.h"

#include <algorithm>

#include "engine/display_object.h"
#include "engine/image.h"
#include "engine/stage.h"
#include "engine/text.h"
#include "engine/text_input.h"

namespace qmv::engine {

namespace {

// The touch a screen reader's press makes; the window's mouse and fingers use others, so a press
// never cuts into a touch under way.
constexpr int kAccessibleTouchId = 90;

// Looks at this object alone, which is enough while walking down a tree whose hidden branches are
// skipped; shownWithAncestors() serves objects reached directly.
bool shownItself(const DisplayObject& object) { return object.isVisible() && object.alpha() > 0; }

bool shownWithAncestors(const DisplayObject& object) {
  for (const DisplayObject* at = &object; at; at = at->parent()) {
    if (!shownItself(*at)) return false;
  }
  return true;
}

Point centre(const Bounds& box) { return {box.x + box.width / 2, box.y + box.height / 2}; }

// Spans of 0 to 10 and 8 to 20 leave 8 to 10, a width of 2. Boxes that are apart or only touch
// give a box of zero size, and that stays empty through further cuts.
Bounds intersect(const Bounds& a, const Bounds& b) {
  const double left = std::max(a.x, b.x);
  const double top = std::max(a.y, b.y);
  const double right = std::min(a.x + a.width, b.x + b.width);
  const double bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return {left, top, 0, 0};
  return {left, top, right - left, bottom - top};
}

// The part of the object that is in view: its area cut by every clip above it.
Bounds visibleRect(const DisplayObject& object) {
  Bounds box = object.contentBounds();
  for (const Group* group = object.parent(); group; group = group->parent()) {
    if (!group->clip()) continue;
    const Point origin = group->parentOrigin();
    // The clip is relative to its group, so a copy is shifted by the group's position and its
    // parent's origin before it is compared with the content bounds.
    Bounds clip = *group->clip();
    clip.x += origin.x + group->x();
    clip.y += origin.y + group->y();
    box = intersect(box, clip);
  }
  return box;
}

// Screens pad texts with line breaks to place them; a reader has no use for them.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // A text of nothing but white space ends here, since substr would throw on a start of npos.
  // Otherwise only the ends are cut: "\n< Back " becomes "< Back", and line breaks inside the text
  // stay.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool takesTouches(const DisplayObject& object) {
  return object.touchListener() || object.tapListener();
}

const Text* asText(const DisplayObject& object) {
  return object.kind() == DisplayKind::Text ? static_cast<const Text*>(&object) : nullptr;
}

// The texts drawn on a button, beside it in its group: what a finger sees as its label.
std::vector<const Text*> labelsOf(const DisplayObject& button) {
  std::vector<const Text*> labels;
  const Group* group = button.parent();
  if (!group) return labels;
  const Bounds area = button.contentBounds();
  for (const auto& sibling : group->children()) {
    const Text* text = asText(*sibling);
    // The text's centre decides, so a label that sticks out over the button's edge still belongs
    // to it. A text that takes taps has the Button role by default and stays an element of its
    // own.
    if (text && accessibleRole(*text) == AccessibleRole::StaticText && shownItself(*text) &&
        area.contains(centre(text->contentBounds()))) {
      labels.push_back(text);
    }
  }
  return labels;
}

// The counterpart of labelsOf(), seen from the text. The two tests must stay in step, or a label
// would be read twice or not at all. Buttons that are texts themselves are left out, because
// describe() names them by their own words.
bool isLabel(const Text& text) {
  const Group* group = text.parent();
  if (!group) return false;
  const Point middle = centre(text.contentBounds());
  return std::any_of(group->children().begin(), group->children().end(), [&](const auto& other) {
    return other.get() != &text && other->kind() != DisplayKind::Text && shownItself(*other) &&
           accessibleRole(*other) == AccessibleRole::Button &&
           other->contentBounds().contains(middle);
  });
}

// Groups without a role are passed over, so the result may lie several levels up; null means that
// nothing above has a role.
const DisplayObject* nearestElementAbove(const DisplayObject& object) {
  for (const DisplayObject* at = object.parent(); at; at = at->parent()) {
    if (accessibleRole(*at) != AccessibleRole::None) return at;
  }
  return nullptr;
}

// A text that is part of another element's name: a button's label, a list item's or an alert's
// text.
bool isSpokenByAnother(const Text& text) {
  if (isLabel(text)) return true;
  const DisplayObject* above = nearestElementAbove(text);
  if (!above) return false;
  const AccessibleRole role = accessibleRole(*above);
  return role == AccessibleRole::ListItem || role == AccessibleRole::Alert;
}

// The roles whose contents a reader can step into. Others, such as Button or CheckBox, are leaves:
// accessibleChildren() lists nothing below them and isExposed() turns down what lies directly
// inside.
bool holdsChildren(AccessibleRole role) {
  return role == AccessibleRole::List || role == AccessibleRole::ListItem ||
         role == AccessibleRole::Alert || role == AccessibleRole::None;
}

// Gathers the nearest elements below the object. A child without a role is opened and its elements
// are taken in its place; at a child with a role the walk stops, and what lies inside that one
// comes from a further accessibleChildren() call.
void collectElements(const DisplayObject& object,
                     std::vector<std::shared_ptr<DisplayObject>>& out) {
  if (object.kind() != DisplayKind::Group) return;
  // A group that keeps its painting holds ink, thousands of strokes with nothing to read.
  if (static_cast<const Group&>(object).keepsPainting()) return;
  for (const auto& child : static_cast<const Group&>(object).children()) {
    if (!shownItself(*child)) continue;
    if (accessibleRole(*child) == AccessibleRole::None) {
      collectElements(*child, out);
    } else if (isExposed(*child)) {
      out.push_back(child);
    }
  }
}

// Top to bottom, then left to right, by the exact upper left corner: an element at x 200, y 10
// comes before one at x 0, y 11. The sort is stable, so elements at the same corner keep their
// drawing order.
void inReadingOrder(std::vector<std::shared_ptr<DisplayObject>>& elements) {
  std::stable_sort(elements.begin(), elements.end(), [](const auto& a, const auto& b) {
    const Bounds first = a->contentBounds();
    const Bounds second = b->contentBounds();
    if (first.y != second.y) return first.y < second.y;
    return first.x < second.x;
  });
}

// The texts that name a list item, in reading order, its buttons' labels left to the buttons.
void collectOwnTexts(const DisplayObject& object, std::vector<const Text*>& out) {
  if (object.kind() != DisplayKind::Group) return;
  for (const auto& child : static_cast<const Group&>(object).children()) {
    if (!shownItself(*child)) continue;
    if (const Text* text = asText(*child)) {
      if (accessibleRole(*text) == AccessibleRole::StaticText && !isLabel(*text)) {
        out.push_back(text);
      }
    } else if (accessibleRole(*child) == AccessibleRole::None) {
      // Only groups without a role are opened; a nested element keeps its texts for its own name.
      collectOwnTexts(*child, out);
    }
  }
}

// Taken by value because the list is sorted here. A text with an empty name adds no separator, so
// "Visit", an empty name and "9:00" give "Visit, 9:00".
std::string joined(std::vector<const Text*> texts, const std::string& separator) {
  std::stable_sort(texts.begin(), texts.end(), [](const Text* a, const Text* b) {
    const Bounds first = a->contentBounds();
    const Bounds second = b->contentBounds();
    if (first.y != second.y) return first.y < second.y;
    return first.x < second.x;
  });
  std::string out;
  for (const Text* text : texts) {
    // A text the screen names itself (a message's header, which speaks for its body) says that.
    const std::string words = describe(*text).name;
    if (words.empty()) continue;
    if (!out.empty()) out += separator;
    out += words;
  }
  return out;
}

}  // namespace

// A role set in the traits wins over what the kind suggests, even for an empty text. A group has
// no role by default, so the traits are what make it a list, an item or an alert.
AccessibleRole accessibleRole(const DisplayObject& object) {
  const AccessibleTraits* traits = object.accessibleTraits();
  if (traits && traits->role) return *traits->role;
  switch (object.kind()) {
    case DisplayKind::Text:
      // A text that takes a finger's tap ("< Back") is a button.
      if (trimmed(static_cast<const Text&>(object).text()).empty()) return AccessibleRole::None;
      return takesTouches(object) ? AccessibleRole::Button : AccessibleRole::StaticText;
    case DisplayKind::TextInput:
      return AccessibleRole::TextField;
    case DisplayKind::Image:
      // An ImageButton shares the kind of a plain image, so only its type tells them apart.
      if (dynamic_cast<const ImageButton*>(&object)) return AccessibleRole::Button;
      // A picture with neither name nor description counts as decoration and gets no element.
      return traits && (traits->name || !traits->description.empty()) ? AccessibleRole::Image
                                                                      : AccessibleRole::None;
    default:
      return AccessibleRole::None;
  }
}

// Fills in what the role implies, then applies the traits' name and extra actions. It does not ask
// whether the object is exposed, because joined() also describes labels that are not.
AccessibleElement describe(const DisplayObject& object) {
  AccessibleElement element;
  element.role = accessibleRole(object);
  element.rect = visibleRect(object);
  const AccessibleTraits* traits = object.accessibleTraits();
  if (traits) {
    element.description = traits->description;
    element.state.disabled = traits->disabled;
    element.state.selected = traits->selected;
  }
  switch (element.role) {
    case AccessibleRole::StaticText:
      if (const Text* text = asText(object)) element.name = trimmed(text->text());
      break;
    case AccessibleRole::TextField:
      // The traits can give this role to an object of another kind, for which the cast would be
      // wrong; such an object gets no value and no editing actions from here.
      if (object.kind() == DisplayKind::TextInput) {
        const auto& input = static_cast<const TextInput&>(object);
        element.name = input.placeholder();
        element.value = input.displayText();
        element.state.focusable = true;
        element.state.focused = input.hasFocus();
        element.state.secure = input.isSecure();
        element.state.multiline = input.isMultiline();
        element.actions = {AccessibleAction::Focus, AccessibleAction::SetText};
      }
      break;
    case AccessibleRole::Button: {
      const Text* text = asText(object);
      // A tappable text is named by its own words, another button by the labels lying on it:
      // "Send" above "now" reads "Send now".
      element.name = text ? trimmed(text->text()) : joined(labelsOf(object), " ");
      element.actions = {AccessibleAction::Press};
      break;
    }
    case AccessibleRole::ListItem: {
      std::vector<const Text*> texts;
      collectOwnTexts(object, texts);
      element.name = joined(std::move(texts), ", ");
      element.actions = {AccessibleAction::Press};
      break;
    }
    case AccessibleRole::Alert:
      // Only the alert that accessibleFocus() picks is focused when several are open. That
      // function never calls describe(), so the two cannot go round in a circle.
      element.state.focused = accessibleFocus(object.stage()) == &object;
      break;
    case AccessibleRole::CheckBox:
      element.state.checkable = true;
      element.state.checked = traits && traits->checked.value_or(false);
      element.actions = {AccessibleAction::Press};
      break;
    default:
      break;
  }
  if (traits) {
    // A name that is set but empty counts as well: it replaces the derived one, and joined() then
    // leaves the text out.
    if (traits->name) element.name = *traits->name;
    // Added after the role's own actions, which stay available.
    element.actions.insert(element.actions.end(), traits->extraActions.begin(),
                           traits->extraActions.end());
  }
  return element;
}

// The object must be on the stage, shown all the way up and have a role, and no other element may
// already speak for it.
bool isExposed(const DisplayObject& object) {
  if (!object.isOnStage() || !shownWithAncestors(object)) return false;
  if (accessibleRole(object) == AccessibleRole::None) return false;
  const Text* text = asText(object);
  // Only static texts are dropped here; a tappable text inside a list item remains a button that
  // can be reached.
  if (text && accessibleRole(*text) == AccessibleRole::StaticText && isSpokenByAnother(*text)) {
    return false;
  }
  // An element inside a leaf element (a text on a button's image) is spoken by that one.
  const DisplayObject* above = nearestElementAbove(object);
  return !above || holdsChildren(accessibleRole(*above));
}

std::vector<std::shared_ptr<DisplayObject>> accessibleChildren(const Stage& stage,
                                                               const DisplayObject* element) {
  std::vector<std::shared_ptr<DisplayObject>> children;
  if (!element) {
    // Without an element the answer is the top level. Screen and overlay are sorted apart and the
    // overlay is appended, so an alert at the top of the display still follows the screen's own
    // elements.
    collectElements(stage.root(), children);
    inReadingOrder(children);
    std::vector<std::shared_ptr<DisplayObject>> above;
    collectElements(stage.overlay(), above);
    inReadingOrder(above);
    children.insert(children.end(), above.begin(), above.end());
    return children;
  }
  // A leaf, or an element that is not exposed itself, answers with an empty list.
  if (!holdsChildren(accessibleRole(*element)) || !isExposed(*element)) return children;
  collectElements(*element, children);
  inReadingOrder(children);
  return children;
}

// Null means that the object lies at the top level.
DisplayObject* accessibleParent(const DisplayObject& object) {
  return const_cast<DisplayObject*>(nearestElementAbove(object));
}

DisplayObject* accessibleFocus(const Stage& stage) {
  // The overlay's alerts first, then a panel a screen slides in over itself as an alert; each
  // layer draws the newest last.
  for (const Group* layer : {&stage.overlay(), &stage.root()}) {
    std::vector<std::shared_ptr<DisplayObject>> above;
    collectElements(*layer, above);
    // collectElements() keeps the drawing order, so walking backwards meets the frontmost alert
    // first. It also stops at elements, so an alert nested in another element is not found here.
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
      if (accessibleRole(**it) == AccessibleRole::Alert) return it->get();
    }
  }
  // Without an alert the focus is the field that holds the keyboard, as long as a reader can reach
  // it.
  TextInput* focus = stage.keyboardFocus();
  return focus && isExposed(*focus) ? focus : nullptr;
}

// True means the action was carried out or passed on: for a press, that the touch was sent, not
// that something answered it.
bool performAccessibleAction(DisplayObject& object, AccessibleAction action,
                             const std::string& text) {
  if (!isExposed(object)) return false;
  const AccessibleTraits* traits = object.accessibleTraits();
  // The object's own handler comes first and may accept an action that describe() does not list.
  // When it returns false, the handling below still gets its turn.
  if (traits && traits->onAction && traits->onAction(action)) return true;
  const AccessibleElement element = describe(object);
  if (std::find(element.actions.begin(), element.actions.end(), action) == element.actions.end()) {
    return false;
  }
  Stage& stage = object.stage();
  auto* input =
      object.kind() == DisplayKind::TextInput ? static_cast<TextInput*>(&object) : nullptr;
  switch (action) {
    case AccessibleAction::Press: {
      // The rectangle is already cut by the clips, so the touch lands on the part in view: with
      // only the lowest 20 units of a button showing, it hits the middle of those 20. A button
      // scrolled out of view has no size left and cannot be pressed.
      if (element.rect.width <= 0 || element.rect.height <= 0) return false;
      const Point at = centre(element.rect);
      stage.touch(TouchPhase::Began, at.x, at.y, kAccessibleTouchId);
      stage.touch(TouchPhase::Ended, at.x, at.y, kAccessibleTouchId);
      return true;
    }
    case AccessibleAction::Focus:
      if (!input) return false;
      stage.setKeyboardFocus(input);
      // Reports whether the field really holds the keyboard now, not merely that it was asked to.
      return input->hasFocus();
    case AccessibleAction::SetText:
      if (!input) return false;
      // The field needs the keyboard before the text goes in; one that has it already is not
      // focused a second time.
      if (!input->hasFocus()) stage.setKeyboardFocus(input);
      input->enterText(text);
      return true;
    // Extra actions from the traits end here when the object's handler did not take them.
    default:
      return false;
  }
}

// Returns what changed since the last call: hidden elements first, then new and altered ones in
// reading order, then a move of the focus. With nothing seen before, the elements come out as
// Shown and no ScreenChanged is added.
std::vector<AccessibleChange> AccessibleTracker::look(const Stage& stage) {
  std::map<const DisplayObject*, Seen> now;
  std::vector<std::shared_ptr<DisplayObject>> order;
  std::vector<std::shared_ptr<DisplayObject>> pending = accessibleChildren(stage, nullptr);
  while (!pending.empty()) {
    std::shared_ptr<DisplayObject> object = pending.front();
    pending.erase(pending.begin());
    const AccessibleElement element = describe(*object);
    now[object.get()] = {object, element.role, element.name, element.value, element.state};
    order.push_back(object);
    auto children = accessibleChildren(stage, object.get());
    // Putting the children in front makes the walk go depth first: with a1 and a2 inside A, and B
    // after it, the order is A, a1, a2, B.
    pending.insert(pending.begin(), children.begin(), children.end());
  }

  std::vector<AccessibleChange> changes;
  std::size_t gone = 0;
  for (const auto& [key, seen] : seen_) {
    const auto it = now.find(key);
    // The key is a bare address, which a new object may get after the old one is freed. Comparing
    // the locked pointers tells the two apart, so the old one is reported as Hidden and the new
    // one as Shown.
    const auto object = seen.object.lock();
    if (it != now.end() && object && it->second.object.lock() == object) continue;
    ++gone;
    // The key may belong to an object that no longer exists; it is there to be compared, not
    // followed.
    changes.push_back({AccessibleChangeKind::Hidden,
                       object && object->isOnStage() ? object : nullptr, key, seen.state,
                       seen.state});
  }
  std::size_t shown = 0;
  for (const auto& object : order) {
    const Seen& current = now[object.get()];
    const auto it = seen_.find(object.get());
    if (it == seen_.end() || it->second.object.lock() != object) {
      ++shown;
      changes.push_back({AccessibleChangeKind::Shown, object, object.get(), {}, current.state});
      if (current.role == AccessibleRole::Alert) {
        changes.push_back(
            {AccessibleChangeKind::AlertShown, object, object.get(), {}, current.state});
      }
      continue;
    }
    const Seen& before = it->second;
    if (before.name != current.name) {
      changes.push_back(
          {AccessibleChangeKind::NameChanged, object, object.get(), before.state, current.state});
    }
    if (before.value != current.value) {
      changes.push_back(
          {AccessibleChangeKind::ValueChanged, object, object.get(), before.state, current.state});
    }
    if (before.state != current.state) {
      changes.push_back(
          {AccessibleChangeKind::StateChanged, object, object.get(), before.state, current.state});
    }
  }
  // A new screen replaces most of what was there; a reader then starts reading it anew.
  if (shown > 0 && gone > 0 && gone * 2 >= seen_.size()) {
    changes.insert(changes.begin(),
                   {AccessibleChangeKind::ScreenChanged, nullptr, nullptr, {}, {}});
  }
  const DisplayObject* focus = accessibleFocus(stage);
  // Losing the focus to nothing is not reported but is remembered below, so the same field is
  // announced again when it gets the focus back.
  if (focus != focus_ && focus) {
    const auto object = now[focus].object.lock();
    changes.push_back({AccessibleChangeKind::FocusChanged, object, focus, {}, now[focus].state});
  }
  focus_ = focus;
  seen_ = std::move(now);
  return changes;
}

}  // namespace qmv::engine
