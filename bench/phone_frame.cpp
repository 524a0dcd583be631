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
    QPainter painter(&frame_);
    graphics.paintWindow(painter, frame_.rect(), stage_, ratio, QPointF(0, 0));
  }
  return threadMs() - start;
}

double threadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace qmv::bench
