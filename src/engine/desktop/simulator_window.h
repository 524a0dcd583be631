#pragma once

#include <QRasterWindow>
#include <cstdint>
#include <functional>
#include <memory>

namespace qmv::engine {

class AccessibleStage;
class Platform;
class QtGraphics;
enum class TouchPhase;

// The phone on the desktop: the stage letterboxed into the window, mouse and touches as touch
// phases in content coordinates, keys to the focused text input. F5 and minimising suspend the
// app, F6 and restoring resume it, closing the window sends the exit event and quits.
class SimulatorWindow : public QRasterWindow {
 public:
  SimulatorWindow(Platform& platform, QtGraphics& graphics, QString appName);
  ~SimulatorWindow() override;

  void showBadge(int badge);
  // Called once, when the first frame has been painted.
  void setFirstFrameListener(std::function<void()> listener);
  // When the picture last changed, on the loop's clock.
  std::int64_t lastChangeMs() const { return lastChangeMs_; }
  // Where a screen reader starts: the stage's elements under the window (accessible_stage.h).
  QAccessibleInterface* accessibleRoot() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void touchEvent(QTouchEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Placement {
    double scale;
    QPointF offset;
  };
  Placement placement() const;
  QPointF toContent(QPointF windowPoint) const;
  void touchAt(TouchPhase phase, QPointF windowPoint, int id);
  void setSuspended(bool suspended);

  Platform& platform_;
  QtGraphics& graphics_;
  QString appName_;
  bool suspended_ = false;
  std::int64_t lastChangeMs_ = 0;
  std::function<void()> firstFrameListener_;
  std::unique_ptr<AccessibleStage> accessible_;
};

}  // namespace qmv::engine
