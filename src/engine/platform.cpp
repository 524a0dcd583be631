#include "engine/platform.h"

#include "engine/given_location.h"
#include "engine/loop_worker.h"

namespace qmv::engine {

Platform::Platform(Loop& loop, Graphics& graphics, const DeviceProfile& profile)
    : loop_(loop),
      location_(std::make_unique<GivenLocation>(loop, std::nullopt)),
      events_(loop),
      stage_(profile, graphics, loop),
      transitions_(loop),
      scenes_(stage_, transitions_),
      alerts_(stage_),
      activity_(stage_),
      worker_(std::make_unique<LoopWorker>(loop)) {}

}  // namespace qmv::engine
