/*
 * Shows the stage in a desktop window and feeds it the input a phone would get. Mouse, touch and
 * wheel positions are converted to content coordinates for the stage, keys go to the text input
 * that has the focus, and minimising or F5 and F6 become suspend and resume events. Painting,
 * input and the accessible rectangles all use placement(), so they agree at any window size.
 * Changes come back through the stage's listener, which notes the time, tells accessibility and
 * asks for a repaint. The platform and graphics are held by reference and must outlive the window.
 */
#include "engine/desktop/simulator_window.h"

#include <QAccessible>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>
#include <QWheelEvent>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/desktop/accessible_stage.h"
#include "engine/platform.h"
#include "engine/qt/qt_graphics.h"
#include "engine/text_input.h"

namespace qmv::engine {

namespace {

constexpr int kMouseTouchId = 0;
// Finger ids are shifted to keep them apart from the mouse's: Qt's finger 2 becomes 102.
constexpr int kFirstFingerId = 100;
constexpr double kInitialWindowHeight = 800;
// One notch of a mouse wheel (120 eighths of a degree) scrolls this many content units.
constexpr double kWheelStep = 40;

std::optional<CursorMove> cursorMove(int key) {
  switch (key) {
    case Qt::Key_Left:
      return CursorMove::Left;
    case Qt::Key_Right:
      return CursorMove::Right;
    case Qt::Key_Up:
      return CursorMove::Up;
    case Qt::Key_Down:
      return CursorMove::Down;
    case Qt::Key_Home:
      return CursorMove::LineStart;
    case Qt::Key_End:
      return CursorMove::LineEnd;
    default:
      return std::nullopt;
  }
}

}  // namespace

SimulatorWindow::SimulatorWindow(Platform& platform, QtGraphics& graphics, QString appName)
    : platform_(platform), graphics_(graphics), appName_(std::move(appName)) {
  const DeviceProfile& profile = platform.profile();
  // The window opens 800 high with the width in proportion: a profile of 400 by 1000 gives a scale
  // of 0.8 and a window of 320 by 800.
  const double scale = kInitialWindowHeight / profile.contentHeight;
  resize(static_cast<int>(std::lround(profile.contentWidth * scale)),
         static_cast<int>(std::lround(profile.contentHeight * scale)));
  showBadge(0);
  // Minimising suspends the app and restoring resumes it, as leaving a phone's app and coming
  // back does.
  connect(this, &QWindow::windowStateChanged, this,
          [this](Qt::WindowState state) { setSuspended(state == Qt::WindowMinimized); });
  // Counts the making of the window as a change, so that a screen that never changes afterwards
  // can still be found settled.
  lastChangeMs_ = platform.loop().monotonicNow();
  accessible_ =
      std::make_unique<AccessibleStage>(platform.stage(), *this, [this](const Bounds& content) {
        // Worked out on each call, since the window may have been resized. At scale 0.8 and offset
        // (10, 0), content point (100, 50) is window point (90, 40), which is then moved to the
        // screen.
        const Placement place = placement();
        const QPointF topLeft = place.offset + QPointF(content.x, content.y) * place.scale;
        return QRect(mapToGlobal(topLeft.toPoint()),
                     QSizeF(content.width * place.scale, content.height * place.scale).toSize());
      });
  // Set after accessible_ exists, because the listener uses it.
  platform.stage().setChangeListener([this] {
    lastChangeMs_ = platform_.loop().monotonicNow();
    accessible_->stageChanged();
    update();
  });
}

// The listener holds this window, and the stage may live on after it.
SimulatorWindow::~SimulatorWindow() { platform_.stage().setChangeListener({}); }

QAccessibleInterface* SimulatorWindow::accessibleRoot() const {
  return accessible_->interfaceFor(nullptr);
}

void SimulatorWindow::setFirstFrameListener(std::function<void()> listener) {
  firstFrameListener_ = std::move(listener);
}

// A badge of 3 gives "name (3) - device"; zero or less leaves the number out.
void SimulatorWindow::showBadge(int badge) {
  const QString device = QString::fromStdString(platform_.profile().name);
  setTitle(badge > 0 ? QString("%1 (%2) - %3").arg(appName_).arg(badge).arg(device)
                     : QString("%1 - %2").arg(appName_, device));
  // The title is where the app icon's badge shows; a reader hears it change.
  if (QAccessible::isActive()) {
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
  }
}

SimulatorWindow::Placement SimulatorWindow::placement() const {
  const Stage& stage = platform_.stage();
  // The smaller ratio fits the whole stage, and the space left over is split evenly. A stage of
  // 400 by 800 in a window of 600 by 800 gets scale 1 and offset (100, 0).
  const double scale = std::min(width() / stage.contentWidth(), height() / stage.contentHeight());
  return {scale, QPointF((width() - stage.contentWidth() * scale) / 2,
                         (height() - stage.contentHeight() * scale) / 2)};
}

QPointF SimulatorWindow::toContent(QPointF windowPoint) const {
  const Placement place = placement();
  // Points in the margins are not clipped: with that offset of 100, window x 50 becomes content x
  // -50.
  return (windowPoint - place.offset) / place.scale;
}

void SimulatorWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Placement place = placement();
  graphics_.paintWindow(painter, QRect(QPoint(), size()), platform_.stage(), place.scale,
                        place.offset);
  // The listener is emptied before it runs, so later paints do not call it again. The painter is
  // still open at this point and the frame not yet flushed to the window.
  if (firstFrameListener_) std::exchange(firstFrameListener_, {})();
}

void SimulatorWindow::touchAt(TouchPhase phase, QPointF windowPoint, int id) {
  const QPointF point = toContent(windowPoint);
  platform_.stage().touch(phase, point.x(), point.y(), id);
}

void SimulatorWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    touchAt(TouchPhase::Began, event->position(), kMouseTouchId);
}

void SimulatorWindow::mouseMoveEvent(QMouseEvent* event) {
  // For a move, Qt tells the held buttons in buttons(), while button() is empty. Without the test,
  // plain hovering would be sent as a moving finger.
  if (event->buttons() & Qt::LeftButton)
    touchAt(TouchPhase::Moved, event->position(), kMouseTouchId);
}

void SimulatorWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    touchAt(TouchPhase::Ended, event->position(), kMouseTouchId);
}

void SimulatorWindow::wheelEvent(QWheelEvent* event) {
  const QPointF point = toContent(event->position());
  // Turning the wheel towards the user gives -120 and so +40 content units. Dividing by 120.0
  // keeps part notches: 30 becomes -10.
  platform_.stage().wheel(point.x(), point.y(), -event->angleDelta().y() / 120.0 * kWheelStep);
}

void SimulatorWindow::touchEvent(QTouchEvent* event) {
  for (const QEventPoint& point : event->points()) {
    const int id = kFirstFingerId + point.id();
    // A cancel concerns the whole event, so it is tested before the state of each point. Fingers
    // that stay still match no branch and send nothing.
    if (event->type() == QEvent::TouchCancel) {
      touchAt(TouchPhase::Cancelled, point.position(), id);
    } else if (point.state() == QEventPoint::Pressed) {
      touchAt(TouchPhase::Began, point.position(), id);
    } else if (point.state() == QEventPoint::Released) {
      touchAt(TouchPhase::Ended, point.position(), id);
    } else if (point.state() == QEventPoint::Updated) {
      touchAt(TouchPhase::Moved, point.position(), id);
    }
  }
  // Qt makes mouse events out of touches nobody accepts, which would send the same finger a second
  // time under the mouse's id.
  event->accept();
}

void SimulatorWindow::keyPressEvent(QKeyEvent* event) {
  // Handled ahead of the focus check, so that both keys work with no text input active.
  if (event->key() == Qt::Key_F5) return setSuspended(true);
  if (event->key() == Qt::Key_F6) return setSuspended(false);
  TextInput* input = platform_.stage().keyboardFocus();
  if (!input) return QRasterWindow::keyPressEvent(event);
  if (event->matches(QKeySequence::Paste)) {
    input->typeText(QGuiApplication::clipboard()->text().toStdString());
  } else if (event->key() == Qt::Key_Backspace) {
    input->backspace();
  } else if (event->key() == Qt::Key_Delete) {
    input->deleteForward();
  } else if (const auto move = cursorMove(event->key())) {
    input->moveCursor(*move);
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    input->pressReturn();
  } else if (event->key() == Qt::Key_Escape) {
    platform_.stage().setKeyboardFocus(nullptr);
  } else if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
    // Only printable text gets this far, which keeps out the control characters that Ctrl
    // combinations produce.
    input->typeText(event->text().toStdString());
  }
}

void SimulatorWindow::setSuspended(bool suspended) {
  // Several sources can ask for the same state: minimising after F5 sends no second Suspend, and
  // maximising a running window sends no Resume.
  if (suspended == suspended_) return;
  suspended_ = suspended;
  platform_.events().emitSystem(suspended ? SystemEvent::Suspend : SystemEvent::Resume);
}

void SimulatorWindow::closeEvent(QCloseEvent* event) {
  // Sent before quit(), so that listeners hear of the exit while the application is still running.
  platform_.events().emitSystem(SystemEvent::Exit);
  event->accept();
  QCoreApplication::quit();
}

}  // namespace qmv::engine
