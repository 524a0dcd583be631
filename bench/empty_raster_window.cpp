// The reference of a cold start: an empty window of the kind the app shows, a QRasterWindow under
// a QGuiApplication, the size of the simulator's; it paints its first frame black and exits,
// telling the moment as the app tells it.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include "first_frame_report.h"

namespace {

class EmptyWindow : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(QRect(QPoint(), size()), Qt::black);
    // On the next turn, so that the frame is flushed to the window first.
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
  QGuiApplication application(argc, argv);
  EmptyWindow window;
  window.resize(369, 800);
  window.show();
  return application.exec();
}
