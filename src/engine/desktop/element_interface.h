#pragma once

#include <QAccessibleInterface>
#include <memory>

namespace qmv::engine {

class AccessibleStage;
class DisplayObject;

// One element of the stage for Qt's accessibility: what engine/accessibility.h says of the
// object, read anew on every question, and its actions done through the engine as a finger's or
// the keyboard's would be. A text field also answers the text questions, so that a reader can
// read and set its text.
class ElementInterface final : public QAccessibleInterface,
                               public QAccessibleActionInterface,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
 public:
  ElementInterface(AccessibleStage& stage, std::weak_ptr<DisplayObject> object);

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text t, const QString& text) override;
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString& actionName) const override;

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

 private:
  std::shared_ptr<DisplayObject> live() const;
  bool isTextField() const;
  // The field's own text (not the dots a secure field shows), with a part replaced.
  void enter(int startOffset, int endOffset, const QString& text);

  AccessibleStage& stage_;
  std::weak_ptr<DisplayObject> object_;
};

}  // namespace qmv::engine
