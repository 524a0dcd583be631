#pragma once

#include "core/settings.h"

namespace qmv {

// One phone in the desktop simulator, from the command line (see engine/desktop/run_desktop.h)
// to the closing of its window; returns the process's exit status.
int runDesktopPhone(int argc, char** argv, core::Settings settings);

}  // namespace qmv
