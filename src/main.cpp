/*
 * Runs the desktop phone with built-in settings and returns its result.
 */
#include "core/settings.h"
#include "desktop_phone.h"

int main(int argc, char** argv) {
  return qmv::runDesktopPhone(argc, argv, qmv::core::Settings::builtIn());
}
