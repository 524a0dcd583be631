#pragma once

namespace qmv::engine {

// Fonts and images need a Qt application object. The desktop shell makes its own; headless users
// (tests, tools) get one made here on first need, which lives until the process ends: Qt allows
// only one per process.
void ensureQtApplication();

}  // namespace qmv::engine
