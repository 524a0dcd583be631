#pragma once

#include <QImage>
#include <chrono>

#include "engine/qt/qt_graphics.h"
#include "engine/stage.h"

namespace qmv::bench {

// The phone's window: each frame paints the whole stage with the window's render hints at the
// phone's full pixels, as a phone's screen shows it.
class PhoneFrame {
 public:
  explicit PhoneFrame(const engine::Stage& stage);

  // The painting thread's own milliseconds for one frame.
  double paint(engine::QtGraphics& graphics);

 private:
  const engine::Stage& stage_;
  QImage frame_;
};

// The calling thread's own time: on a shared machine the wall clock also counts the moments
// another process had the core.
struct ThreadClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ThreadClock>;
  static constexpr bool is_steady = true;
  static time_point now();
};
double threadMs();

}  // namespace qmv::bench
