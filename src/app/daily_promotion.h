#pragma once

#include <cstdint>

namespace qmv::core {
class ProfileStore;
}

namespace qmv::app {

// The apps promotion shows at most once a day, whichever screen shows it: every screen that
// carries a promotion panel asks here, and the time of the last showing lives in the profile
// (`lastAdShownDate`, seconds since the epoch), so the limit also outlasts a restart.
//
// True when the panel is due at `nowMs`, and the showing is then recorded as of now. A profile
// that never showed it is due at once. A clock set back before the recorded showing keeps the
// panel away until it is a day past that showing again.
bool takeDailyPromotion(core::ProfileStore& profiles, std::int64_t nowMs);

}  // namespace qmv::app
