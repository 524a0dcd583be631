/*
 * Answers Qt's accessibility questions about one stage element and carries out what a reader asks
 * of it. Answers about the element start from live() and ask the engine again each time, so
 * nothing here can go stale; once the object is gone they fall back to empty values. Relatives are
 * handed out through AccessibleStage, which owns the mapping from objects to interfaces. All text
 * edits meet in enter(), and both it and doAction end by reporting a stage change, so that the
 * reader hears the result.
 */
#include "engine/desktop/element_interface.h"

#include <algorithm>

#include "engine/accessibility.h"
#include "engine/desktop/accessible_stage.h"
#include "engine/display_object.h"
#include "engine/text_input.h"

namespace qmv::engine {

namespace {

// Serves both directions: actionNames lists these names and doAction compares against them.
// SetText has no name because it needs a text along with it; it is reached through enter()
// instead.
QString actionName(AccessibleAction action) {
  switch (action) {
    case AccessibleAction::Press:
      return QAccessibleActionInterface::pressAction();
    case AccessibleAction::Focus:
      return QAccessibleActionInterface::setFocusAction();
    case AccessibleAction::ScrollUp:
      return QAccessibleActionInterface::scrollUpAction();
    case AccessibleAction::ScrollDown:
      return QAccessibleActionInterface::scrollDownAction();
    case AccessibleAction::SetText:
      break;
  }
  return {};
}

// Qt has no role of its own here for a busy indicator, so it is told as a progress bar, and
// state() adds the busy flag.
QAccessible::Role qtRole(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Button:
      return QAccessible::Button;
    case AccessibleRole::TextField:
      return QAccessible::EditableText;
    case AccessibleRole::StaticText:
      return QAccessible::StaticText;
    case AccessibleRole::List:
      return QAccessible::List;
    case AccessibleRole::ListItem:
      return QAccessible::ListItem;
    case AccessibleRole::CheckBox:
      return QAccessible::CheckBox;
    case AccessibleRole::Image:
      return QAccessible::Graphic;
    case AccessibleRole::Alert:
      return QAccessible::AlertMessage;
    case AccessibleRole::BusyIndicator:
      return QAccessible::ProgressBar;
    case AccessibleRole::None:
      break;
  }
  return QAccessible::NoRole;
}

QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ElementInterface::ElementInterface(AccessibleStage& stage, std::weak_ptr<DisplayObject> object)
    : stage_(stage), object_(std::move(object)) {}

// An object that something still owns but that has left the stage counts as gone too. The strong
// reference returned keeps the object alive while the caller works with it, even if an action
// takes it off the stage.
std::shared_ptr<DisplayObject> ElementInterface::live() const {
  auto object = object_.lock();
  return object && object->isOnStage() ? object : nullptr;
}

bool ElementInterface::isTextField() const {
  const auto object = live();
  return object && object->kind() == DisplayKind::TextInput;
}

bool ElementInterface::isValid() const { return live() != nullptr; }

QWindow* ElementInterface::window() const { return &stage_.window(); }

// The point is in screen coordinates, as rect() is. Only direct children are tried, and where two
// overlap the first in child order wins.
QAccessibleInterface* ElementInterface::childAt(int x, int y) const {
  for (int i = 0; i < childCount(); ++i) {
    QAccessibleInterface* candidate = child(i);
    if (candidate && candidate->rect().contains(x, y)) return candidate;
  }
  return nullptr;
}

QAccessibleInterface* ElementInterface::parent() const {
  const auto object = live();
  // A null parent stands for the window, so an element that is gone also answers with the window's
  // interface.
  return stage_.interfaceFor(object ? accessibleParent(*object) : nullptr);
}

QAccessibleInterface* ElementInterface::child(int index) const {
  const auto object = live();
  // Negative indexes must be refused before the cast below, which would turn them into huge
  // unsigned numbers.
  if (!object || index < 0) return nullptr;
  const auto children = accessibleChildren(stage_.stage(), object.get());
  if (static_cast<std::size_t>(index) >= children.size()) return nullptr;
  return stage_.interfaceFor(children[static_cast<std::size_t>(index)].get());
}

int ElementInterface::childCount() const {
  const auto object = live();
  return object ? static_cast<int>(accessibleChildren(stage_.stage(), object.get()).size()) : 0;
}

int ElementInterface::indexOfChild(const QAccessibleInterface* child) const {
  const auto object = live();
  if (!object) return -1;
  const auto children = accessibleChildren(stage_.stage(), object.get());
  for (std::size_t i = 0; i < children.size(); ++i) {
    // Comparing pointers works because AccessibleStage keeps a single interface per object, so
    // asking again gives the same one.
    if (stage_.interfaceFor(children[i].get()) == child) return static_cast<int>(i);
  }
  return -1;
}

QString ElementInterface::text(QAccessible::Text t) const {
  const auto object = live();
  if (!object) return {};
  const engine::AccessibleElement element = describe(*object);
  switch (t) {
    case QAccessible::Name:
      return qt(element.name);
    case QAccessible::Description:
      return qt(element.description);
    case QAccessible::Value:
      return qt(element.value);
    default:
      return {};
  }
}

void ElementInterface::setText(QAccessible::Text t, const QString& text) {
  if (t == QAccessible::Value && isTextField()) enter(0, characterCount(), text);
}

QRect ElementInterface::rect() const {
  const auto object = live();
  return object ? stage_.toScreen(describe(*object).rect) : QRect();
}

QAccessible::Role ElementInterface::role() const {
  const auto object = live();
  return object ? qtRole(accessibleRole(*object)) : QAccessible::NoRole;
}

// An element that is gone or not exposed reports invisible and nothing else. The last flags,
// editable, selectable and busy, follow from the role rather than from the element's own state.
QAccessible::State ElementInterface::state() const {
  QAccessible::State state;
  const auto object = live();
  if (!object || !isExposed(*object)) {
    state.invisible = true;
    return state;
  }
  const engine::AccessibleElement element = describe(*object);
  // A rectangle without area counts as off the screen: a width of 0 is enough, whatever the
  // height.
  state.offscreen = element.rect.width <= 0 || element.rect.height <= 0;
  state.focusable = element.state.focusable;
  state.focused = element.state.focused;
  state.disabled = element.state.disabled;
  state.checkable = element.state.checkable;
  state.checked = element.state.checked;
  state.selected = element.state.selected;
  state.passwordEdit = element.state.secure;
  state.multiLine = element.state.multiline;
  state.editable = element.role == AccessibleRole::TextField;
  state.selectable = element.role == AccessibleRole::ListItem;
  state.busy = element.role == AccessibleRole::BusyIndicator;
  return state;
}

// The casts matter: each base class sits at its own address within the object, and the void
// pointer loses the type, so returning this directly would hand Qt the wrong base. Every element
// offers actions, but the text interfaces are given only while the object is a live text field.
void* ElementInterface::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
  if (!isTextField()) return nullptr;
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface) {
    return static_cast<QAccessibleEditableTextInterface*>(this);
  }
  return nullptr;
}

QStringList ElementInterface::actionNames() const {
  const auto object = live();
  QStringList names;
  if (!object) return names;
  for (const AccessibleAction action : describe(*object).actions) {
    const QString name = actionName(action);
    if (!name.isEmpty()) names << name;
  }
  // Toggle is an extra name for check boxes; doAction turns it back into a press.
  if (accessibleRole(*object) == AccessibleRole::CheckBox) names << toggleAction();
  return names;
}

void ElementInterface::doAction(const QString& name) {
  const auto object = live();
  if (!object) return;
  const AccessibleAction actions[] = {AccessibleAction::Press, AccessibleAction::Focus,
                                      AccessibleAction::ScrollUp, AccessibleAction::ScrollDown};
  const QString wanted = name == toggleAction() ? pressAction() : name;
  // A name that matches none of these does nothing to the object.
  for (const AccessibleAction action : actions) {
    if (actionName(action) == wanted) performAccessibleAction(*object, action);
  }
  stage_.stageChanged();
}

QStringList ElementInterface::keyBindingsForAction(const QString&) const { return {}; }

void ElementInterface::selection(int, int* startOffset, int* endOffset) const {
  *startOffset = 0;
  *endOffset = 0;
}

int ElementInterface::cursorPosition() const {
  const auto object = live();
  if (!object || object->kind() != DisplayKind::TextInput) return 0;
  const auto& input = static_cast<const TextInput&>(*object);
  // The engine's cursor counts UTF-8 bytes, Qt counts UTF-16 units. With the cursor at byte 3 of
  // "née", the part before it is "né", so the answer is 2.
  return static_cast<int>(QString::fromStdString(input.text().substr(0, input.cursor())).size());
}

void ElementInterface::setCursorPosition(int position) {
  const auto object = live();
  if (!object || object->kind() != DisplayKind::TextInput) return;
  auto& input = static_cast<TextInput&>(*object);
  const QString text = QString::fromStdString(input.text());
  // The way back from cursorPosition: position 2 in "née" keeps "né", which is 3 bytes. Negative
  // positions are raised to 0 because left() returns the whole string for them, which would put
  // the cursor at the end.
  input.setCursor(static_cast<std::size_t>(text.left(std::max(0, position)).toUtf8().size()));
}

QString ElementInterface::text(int startOffset, int endOffset) const {
  // The end offset is exclusive: 1 to 3 gives two units. The text is the same Value that
  // characterCount measures.
  return text(QAccessible::Value).mid(startOffset, endOffset - startOffset);
}

int ElementInterface::characterCount() const {
  return static_cast<int>(text(QAccessible::Value).size());
}

QRect ElementInterface::characterRect(int) const { return {}; }

// Places of single characters are not known here, so no point hits one, just as characterRect is
// empty.
int ElementInterface::offsetAtPoint(const QPoint&) const { return -1; }

QString ElementInterface::attributes(int offset, int* startOffset, int* endOffset) const {
  *startOffset = offset;
  *endOffset = offset;
  // An empty range at the offset together with an empty string says that no attributes are known.
  return {};
}

void ElementInterface::deleteText(int startOffset, int endOffset) {
  enter(startOffset, endOffset, {});
}

// An insertion is a replacement of the empty range at the offset.
void ElementInterface::insertText(int offset, const QString& text) { enter(offset, offset, text); }

void ElementInterface::replaceText(int startOffset, int endOffset, const QString& text) {
  enter(startOffset, endOffset, text);
}

// Edits the input's own text rather than the Value told to readers, and sets the whole result in
// one SetText action.
void ElementInterface::enter(int startOffset, int endOffset, const QString& text) {
  const auto object = live();
  if (!object || object->kind() != DisplayKind::TextInput) return;
  QString whole = QString::fromStdString(static_cast<const TextInput&>(*object).text());
  const int start = std::clamp(startOffset, 0, static_cast<int>(whole.size()));
  // Clamping the end to no less than the start turns a reversed range into an insertion. On
  // "hello", the range 3 to 99 with "p" becomes 3 to 5 and gives "help".
  const int end = std::clamp(endOffset, start, static_cast<int>(whole.size()));
  whole.replace(start, end - start, text);
  performAccessibleAction(*object, AccessibleAction::SetText, whole.toStdString());
  stage_.stageChanged();
}

}  // namespace qmv::engine
