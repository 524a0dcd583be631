#include "engine/desktop/accessible_stage.h"

#include <QTimer>
#include <QWindow>

#include "engine/desktop/element_interface.h"
#include "engine/desktop/window_interface.h"
#include "engine/display_object.h"
#include "engine/stage.h"

namespace qmv::engine {

namespace {

// Qt asks a factory, a plain function, for the window's interface; it reaches the one stage
// that a desktop run has through here.
AccessibleStage* current = nullptr;

QAccessibleInterface* windowInterfaceFactory(const QString&, QObject* object) {
  if (current && object == &current->window()) return new WindowInterface(*current);
  return nullptr;
}

QAccessible::State changedStates(const AccessibleState& before, const AccessibleState& after) {
  QAccessible::State changed;
  changed.focused = before.focused != after.focused;
  changed.disabled = before.disabled != after.disabled;
  changed.checked = before.checked != after.checked;
  changed.selected = before.selected != after.selected;
  return changed;
}

void post(QAccessibleEvent&& event) { QAccessible::updateAccessibility(&event); }

}  // namespace

AccessibleStage::AccessibleStage(Stage& stage, QWindow& window,
                                 std::function<QRect(const Bounds&)> toScreen)
    : stage_(stage), window_(window), toScreen_(std::move(toScreen)) {
  static const bool installed = [] {
    QAccessible::installFactory(windowInterfaceFactory);
    return true;
  }();
  (void)installed;
  current = this;
}

AccessibleStage::~AccessibleStage() {
  for (const auto& [object, entry] : interfaces_) QAccessible::deleteAccessibleInterface(entry.id);
  if (current == this) current = nullptr;
}

QAccessibleInterface* AccessibleStage::interfaceFor(DisplayObject* object) {
  if (!object) return QAccessible::queryAccessibleInterface(&window_);
  const auto it = interfaces_.find(object);
  if (it != interfaces_.end()) {
    if (it->second.object.lock().get() == object) {
      return QAccessible::accessibleInterface(it->second.id);
    }
    // Another object where a gone one stood: the old interface goes with the old object.
    QAccessible::deleteAccessibleInterface(it->second.id);
    interfaces_.erase(it);
  }
  auto* made = new ElementInterface(*this, object->weak_from_this());
  interfaces_[object] = {object->weak_from_this(), QAccessible::registerAccessibleInterface(made)};
  return made;
}

void AccessibleStage::stageChanged() {
  if (announcing_) return;
  announcing_ = true;
  // The window is the context: the look is not made once it is gone.
  QTimer::singleShot(0, &window_, [this] { announce(); });
}

void AccessibleStage::announce() {
  announcing_ = false;
  // Without a reader the tracker is not fed: the first look once one comes sees the screen as
  // new, which is what that reader needs to hear.
  if (!QAccessible::isActive()) return dropGone();
  for (const AccessibleChange& change : tracker_.look(stage_)) send(change);
  dropGone();
}

void AccessibleStage::send(const AccessibleChange& change) {
  if (change.kind == AccessibleChangeKind::ScreenChanged) {
    return post(QAccessibleEvent(interfaceFor(nullptr), QAccessible::ObjectReorder));
  }
  QAccessibleInterface* iface = nullptr;
  if (change.object) {
    iface = interfaceFor(change.object.get());
  } else if (const auto it = interfaces_.find(change.key); it != interfaces_.end()) {
    iface = QAccessible::accessibleInterface(it->second.id);
  }
  if (!iface) return;  // gone before a reader ever asked for it
  switch (change.kind) {
    case AccessibleChangeKind::Shown:
      return post(QAccessibleEvent(iface, QAccessible::ObjectCreated));
    case AccessibleChangeKind::Hidden:
      // Still on the stage: hidden, and may come back; otherwise gone for good.
      return post(QAccessibleEvent(
          iface, change.object ? QAccessible::ObjectHide : QAccessible::ObjectDestroyed));
    case AccessibleChangeKind::NameChanged:
      return post(QAccessibleEvent(iface, QAccessible::NameChanged));
    case AccessibleChangeKind::ValueChanged:
      return post(QAccessibleValueChangeEvent(iface, iface->text(QAccessible::Value)));
    case AccessibleChangeKind::StateChanged:
      return post(QAccessibleStateChangeEvent(iface, changedStates(change.before, change.after)));
    case AccessibleChangeKind::FocusChanged:
      return post(QAccessibleEvent(iface, QAccessible::Focus));
    case AccessibleChangeKind::AlertShown:
      return post(QAccessibleEvent(iface, QAccessible::Alert));
    case AccessibleChangeKind::ScreenChanged:
      break;
  }
}

void AccessibleStage::dropGone() {
  for (auto it = interfaces_.begin(); it != interfaces_.end();) {
    const auto object = it->second.object.lock();
    if (object && object->isOnStage()) {
      ++it;
      continue;
    }
    QAccessible::deleteAccessibleInterface(it->second.id);
    it = interfaces_.erase(it);
  }
}

}  // namespace qmv::engine
