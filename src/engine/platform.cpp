/*
 * Builds the engine services over one loop and holds work back until the first frame: what is
 * asked for earlier is queued, and the first report of a frame turns each item into a zero-delay
 * timer.
 */
#include "engine/platform.h"

#include <utility>

#include "engine/given_location.h"
#include "engine/loop.h"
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

void Platform::afterFirstFrame(std::function<void()> work) {
  if (firstFrameDrawn_) {
    loop_.after(0, std::move(work));
  } else {
    afterFirstFrame_.push_back(std::move(work));
  }
}

void Platform::firstFrameDrawn() {
  // Sets the flag and yields its old value, so a repeated report does nothing.
  if (std::exchange(firstFrameDrawn_, true)) return;
  for (auto& work : std::exchange(afterFirstFrame_, {})) loop_.after(0, std::move(work));
}

}  // namespace qmv::engine
