#pragma once

#include <QAccessibleObject>

namespace qmv::engine {

class AccessibleStage;

// The simulator's window for Qt's accessibility: its children are the stage's elements in
// reading order, walked anew on every question, so that a reader always sees the screen as it
// is drawn.
class WindowInterface final : public QAccessibleObject {
 public:
  explicit WindowInterface(AccessibleStage& stage);

  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QString text(QAccessible::Text t) const override;
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;

 private:
  AccessibleStage& stage_;
};

}  // namespace qmv::engine
