/*
 * Answers Qt's accessibility queries about the simulator window from the live window and stage,
 * storing only a reference to the AccessibleStage. Child queries index the list that
 * accessibleChildren() builds for the stage, and interfaceFor() turns an element into the
 * interface handed to Qt. An index therefore holds only until the stage's elements change.
 */
#include "engine/desktop/window_interface.h"

#include <QGuiApplication>
#include <QWindow>

#include "engine/accessibility.h"
#include "engine/desktop/accessible_stage.h"

namespace qmv::engine {

WindowInterface::WindowInterface(AccessibleStage& stage)
    : QAccessibleObject(&stage.window()), stage_(stage) {}

QWindow* WindowInterface::window() const { return &stage_.window(); }

QAccessibleInterface* WindowInterface::parent() const {
  return QAccessible::queryAccessibleInterface(qApp);
}

QAccessibleInterface* WindowInterface::child(int index) const {
  const auto children = accessibleChildren(stage_.stage(), nullptr);
  // The index may stem from an earlier childCount(), so it is checked against the current list;
  // the negative test comes first because the cast would turn -1 into a huge number.
  if (index < 0 || static_cast<std::size_t>(index) >= children.size()) return nullptr;
  return stage_.interfaceFor(children[static_cast<std::size_t>(index)].get());
}

int WindowInterface::childCount() const {
  return static_cast<int>(accessibleChildren(stage_.stage(), nullptr).size());
}

int WindowInterface::indexOfChild(const QAccessibleInterface* child) const {
  const auto children = accessibleChildren(stage_.stage(), nullptr);
  for (std::size_t i = 0; i < children.size(); ++i) {
    // Matching by pointer relies on interfaceFor() giving the same interface for an element on
    // every call.
    if (stage_.interfaceFor(children[i].get()) == child) return static_cast<int>(i);
  }
  return -1;
}

QAccessibleInterface* WindowInterface::childAt(int x, int y) const {
  // The topmost first: what the overlay holds lies over the screen.
  for (int i = childCount() - 1; i >= 0; --i) {
    QAccessibleInterface* candidate = child(i);
    if (candidate && candidate->rect().contains(x, y)) return candidate;
  }
  return nullptr;
}

QString WindowInterface::text(QAccessible::Text t) const {
  return t == QAccessible::Name ? stage_.window().title() : QString();
}

QRect WindowInterface::rect() const {
  const QWindow& window = stage_.window();
  // Global screen coordinates, the space in which Qt passes x and y to childAt().
  return QRect(window.mapToGlobal(QPoint(0, 0)), window.size());
}

QAccessible::Role WindowInterface::role() const { return QAccessible::Window; }

QAccessible::State WindowInterface::state() const {
  QAccessible::State state;
  const QWindow& window = stage_.window();
  state.active = window.isActive();
  state.focused = window.isActive();
  state.invisible = !window.isVisible();
  return state;
}

}  // namespace qmv::engine
