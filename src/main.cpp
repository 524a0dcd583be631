#include <QCoreApplication>

#include "app/settings.h"
#include "engine/log.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const auto settings = qmv::app::Settings::builtIn();
  qmv::engine::log::info("QMV Text on " + settings.backend.url);
  return 0;
}
