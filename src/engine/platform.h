#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/activity_indicator.h"
#include "engine/alerts.h"
#include "engine/device_profile.h"
#include "engine/events.h"
#include "engine/location.h"
#include "engine/scenes.h"
#include "engine/stage.h"
#include "engine/system.h"
#include "engine/transitions.h"
#include "engine/worker.h"

namespace qmv::engine {

class Graphics;
class Loop;

// The engine services one simulated phone offers its app, over one loop and one drawing system.
// Each phone of a test has its own, so two apps can run side by side in one process.
class Platform {
 public:
  Platform(Loop& loop, Graphics& graphics, const DeviceProfile& profile);
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  Loop& loop() const { return loop_; }
  const DeviceProfile& profile() const { return stage_.profile(); }
  Stage& stage() { return stage_; }
  Transitions& transitions() { return transitions_; }
  SceneManager& scenes() { return scenes_; }
  Alerts& alerts() { return alerts_; }
  ActivityIndicator& activity() { return activity_; }
  Events& events() { return events_; }
  System& system() { return system_; }
  // The position source: none (no report ever) until the shell hosting the app provides one,
  // before the app starts, since a screen keeps the source it found.
  Location& location() { return *location_; }
  void setLocation(std::unique_ptr<Location> location) { location_ = std::move(location); }
  // Where long work goes: the loop itself, in turn, until the shell hosting the app gives a
  // thread of its own, before the app starts.
  Worker& worker() { return *worker_; }
  void setWorker(std::unique_ptr<Worker> worker) { worker_ = std::move(worker); }
  // Work the first screen must not wait for: it runs on the loop's turn after the window has
  // drawn that screen, or on the next turn when it has already. A platform without a window says
  // so as it is made (`OffscreenPlatform`); until somebody tells of a frame, the work waits.
  void afterFirstFrame(std::function<void()> work);
  // Told by the window once its first frame is out.
  void firstFrameDrawn();

 private:
  Loop& loop_;
  // Before the screens, which may still stop it when they go.
  std::unique_ptr<Location> location_;
  Events events_;
  Stage stage_;
  Transitions transitions_;
  SceneManager scenes_;
  Alerts alerts_;
  ActivityIndicator activity_;
  System system_;
  bool firstFrameDrawn_ = false;
  std::vector<std::function<void()>> afterFirstFrame_;
  // Last, so that it goes first: a job under way draws objects of the stage above.
  std::unique_ptr<Worker> worker_;
};

}  // namespace qmv::engine
