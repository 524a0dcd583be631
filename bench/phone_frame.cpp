/*
 * Paints a stage into one reused image, sized once from the stage's content and pixel ratio, and
 * times each frame by the thread's CPU clock.
 */
#include "phone_frame.h"

#include <QPainter>
#include <cmath>
#include <ctime>

namespace qmv::bench {

PhoneFrame::PhoneFrame(const engine::Stage& stage)
    : stage_(stage),
      frame_(static_cast<int>(std::lround(stage.contentWidth() * stage.profile().pixelRatio)),
             static_cast<int>(std::lround(stage.contentHeight() * stage.profile().pixelRatio)),
             QImage::Format_ARGB32_Premultiplied) {}

double PhoneFrame::paint(engine::QtGraphics& graphics) {
  const double ratio = stage_.profile().pixelRatio;
  const double start = threadMs();
  {
    // Destroyed at the inner scope's end, before the clock is read again, so that ending the
    // painting counts in the frame's time.
    QPainter painter(&frame_);
    graphics.paintWindow(painter, frame_.rect(), stage_, ratio, QPointF(0, 0));
  }
  return threadMs() - start;
}

ThreadClock::time_point ThreadClock::now() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return time_point(duration(static_cast<rep>(now.tv_sec) * 1'000'000'000 + now.tv_nsec));
}

double threadMs() {
  return std::chrono::duration<double, std::milli>(ThreadClock::now().time_since_epoch()).count();
}

}  // namespace qmv::bench
