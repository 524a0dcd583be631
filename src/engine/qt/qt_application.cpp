#include "engine/qt/qt_application.h"

#include <QGuiApplication>

namespace qmv::engine {

void keepLargeGlyphsCached() {
  if (!qEnvironmentVariableIsSet("QT_MAX_CACHED_GLYPH_SIZE")) {
    qputenv("QT_MAX_CACHED_GLYPH_SIZE", "192");
  }
}

void ensureQtApplication() {
  if (QCoreApplication::instance()) return;
  keepLargeGlyphsCached();
  static int argc = 1;
  static char name[] = "qmv-text";
  static char* argv[] = {name, nullptr};
  // Never deleted: destroying it during exit would run after Qt's own process-wide objects are
  // gone, and crash.
  new QGuiApplication(argc, argv);
}

}  // namespace qmv::engine
