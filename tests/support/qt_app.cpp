/*
 * Creates the QApplication unless an application already exists; its arguments are static because
 * Qt keeps referring to them.
 */
#include "support/qt_app.h"

#include <QApplication>

namespace qmv::testing {

void ensureQtApp() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "qmv-tests";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
}

}  // namespace qmv::testing
