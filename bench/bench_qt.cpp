#include "bench_qt.h"

#include <cstdlib>

#include "engine/qt/qt_application.h"

namespace qmv::bench {

void useOffscreenQt() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // a platform chosen by the caller stands
  engine::ensureQtApplication();
}

}  // namespace qmv::bench
