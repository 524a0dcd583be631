#include "engine/qt/qt_application.h"

#include <QGuiApplication>

namespace qmv::engine {

void ensureQtApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "qmv-text";
  static char* argv[] = {name, nullptr};
  // Never deleted: destroying it during exit would run after Qt's own process-wide objects are
  // gone, and crash.
  new QGuiApplication(argc, argv);
}

}  // namespace qmv::engine
