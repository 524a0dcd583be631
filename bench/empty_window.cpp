// The reference of a cold start: an empty Qt window, the plain Qt Widgets window a Qt program
// shows with the least code, the size of the simulator's; it paints its first frame and exits.
// The app itself no longer loads Qt Widgets; the reference stays the window the goal was set
// against.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "first_frame_report.h"

namespace {

class EmptyWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::black);
    // On the next turn, so that the frame is flushed to the window first; told as the app tells it.
    QMetaObject::invokeMethod(
        qApp,
        [] {
          qmv::bench::tellFirstFrame();
          QCoreApplication::quit();
        },
        Qt::QueuedConnection);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  EmptyWindow window;
  window.resize(369, 800);
  window.show();
  return application.exec();
}
