#pragma once

namespace qmv::bench {

// Benchmarks that draw need Qt's application object; without a display it must be the offscreen
// one. Call before the first engine platform is made.
void useOffscreenQt();

}  // namespace qmv::bench
