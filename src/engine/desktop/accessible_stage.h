#pragma once

#include <QAccessible>
#include <QRect>
#include <functional>
#include <map>
#include <memory>

#include "engine/accessibility.h"
#include "engine/geometry.h"

class QWindow;

namespace qmv::engine {

class DisplayObject;
class Stage;

// The stage's elements as Qt's accessibility sees them: one interface per element, made when a
// reader first asks for it and dropped when its object leaves the stage, and the events that
// tell a reader what changed. The window's own interface (accessible_window.h) is the root.
class AccessibleStage {
 public:
  // toScreen: a rectangle in content coordinates where the screen shows it.
  AccessibleStage(Stage& stage, QWindow& window, std::function<QRect(const Bounds&)> toScreen);
  ~AccessibleStage();
  AccessibleStage(const AccessibleStage&) = delete;
  AccessibleStage& operator=(const AccessibleStage&) = delete;

  Stage& stage() const { return stage_; }
  QWindow& window() const { return window_; }
  QRect toScreen(const Bounds& content) const { return toScreen_(content); }

  // The interface of an exposed element, or of the window for nullptr.
  QAccessibleInterface* interfaceFor(DisplayObject* object);
  // The stage changed: a reader, when one listens, hears what that changed on the loop's next
  // turn, once for all changes of this turn.
  void stageChanged();

 private:
  struct Entry {
    std::weak_ptr<DisplayObject> object;
    QAccessible::Id id;
  };
  void announce();
  void dropGone();
  void send(const AccessibleChange& change);

  Stage& stage_;
  QWindow& window_;
  std::function<QRect(const Bounds&)> toScreen_;
  std::map<const DisplayObject*, Entry> interfaces_;
  AccessibleTracker tracker_;
  bool announcing_ = false;
};

}  // namespace qmv::engine
