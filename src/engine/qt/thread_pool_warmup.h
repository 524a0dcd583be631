#pragma once

namespace qmv::engine {

// Starts every thread of Qt's global pool at once, and returns as they start. Qt's painter shares
// a large blend out to that pool, and on a first frame starting a dozen threads costs more than
// the blend itself; started on the side while the first screen is built, they are there to share
// it. Idle threads end after Qt's pool lets them go.
void startPoolThreads();

}  // namespace qmv::engine
