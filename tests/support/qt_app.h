#pragma once

namespace qmv::testing {

// One QApplication for the whole test binary, created on first use (offscreen in tests).
void ensureQtApp();

}  // namespace qmv::testing
