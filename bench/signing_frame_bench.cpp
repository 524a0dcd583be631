// A frame of the signature screen while the shared trace is signed, painted as the simulator
// window paints it (its render hints, the whole stage) at the full pixels of the tall iOS
// profile, one frame per 60 Hz tick of the 240 Hz samples: the slowest frame, and whether a frame
// late in the signature, with all its ink, costs what an early one does. The trace is signed three
// times and the middle signature's figures count.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "bench_qt.h"
#include "goals.h"
#include "signature_canvas.h"

namespace qmv::bench {
namespace {

constexpr std::size_t kSamplesPerFrame = 4;  // 240 Hz samples, 60 Hz frames
constexpr std::size_t kFramesAveraged = 60;  // a second at each end, against the noise of one

const Goal kSlowestFrame{"signing frame, slowest over the shared trace at 960x2079", "ms",
                         "<= 4 ms"};
const Goal kLastOverFirst{"signing frame, last / first over the shared trace", "ratio", "<= 1.5"};

// The painting thread's own time: on a shared machine the wall clock also counts the moments
// another process had the core.
double threadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double paintFrame(engine::HeadlessPlatform& phone, QImage& frame) {
  const engine::Stage& stage = phone.stage();
  const double ratio = stage.profile().pixelRatio;
  const double start = threadMs();
  {
    QPainter painter(&frame);
    painter.fillRect(frame.rect(), Qt::black);
    engine::QtGraphics::setRenderHints(painter);
    painter.scale(ratio, ratio);
    painter.setClipRect(QRectF(0, 0, stage.contentWidth(), stage.contentHeight()));
    phone.graphics().paintStage(painter, stage);
  }
  return threadMs() - start;
}

// The median of a run of frames: one frame that met the kernel's bookkeeping says little.
double medianOf(std::vector<double>::const_iterator first,
                std::vector<double>::const_iterator last) {
  std::vector<double> run(first, last);
  std::nth_element(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(run.size() / 2),
                   run.end());
  return run[run.size() / 2];
}

void BM_SigningFrame(benchmark::State& state) {
  std::string error;
  const SignatureTrace& trace = signatureTrace(error);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  useOffscreenQt();
  std::vector<double> slowest;
  std::vector<double> ratios;
  std::size_t shapes = 0;
  for (auto _ : state) {
    SignatureCanvas signing;
    const engine::Stage& stage = signing.phone().stage();
    const double pixels = stage.profile().pixelRatio;
    QImage frame(static_cast<int>(std::lround(stage.contentWidth() * pixels)),
                 static_cast<int>(std::lround(stage.contentHeight() * pixels)),
                 QImage::Format_ARGB32_Premultiplied);
    // The screen is on show before the finger lands.
    paintFrame(signing.phone(), frame);
    std::vector<double> frames;
    std::size_t sinceFrame = 0;
    replay(trace, [&](engine::TouchPhase phase, double x, double y) {
      signing.touch(phase, x, y);
      if (++sinceFrame < kSamplesPerFrame) return;
      sinceFrame = 0;
      frames.push_back(paintFrame(signing.phone(), frame));
    });
    if (frames.size() < 2 * kFramesAveraged) {
      state.SkipWithError("the trace is too short for its frames");
      return;
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
    state.counters["first_ms"] = frames.front();
    state.counters["frames"] = static_cast<double>(frames.size());
    slowest.push_back(sorted.back());
    const double first = medianOf(frames.begin(), frames.begin() + kFramesAveraged);
    const double last = medianOf(frames.end() - kFramesAveraged, frames.end());
    ratios.push_back(last / first);
    state.counters["first_second_ms"] = first;
    state.counters["last_second_ms"] = last;
    shapes = signing.canvas().strokeLayer().numChildren();
  }
  state.counters["ink_shapes"] = static_cast<double>(shapes);
  // The middle signature's: frames of a few tenths of a millisecond move with the machine.
  kSlowestFrame.report(medianOf(slowest.begin(), slowest.end()));
  kLastOverFirst.report(medianOf(ratios.begin(), ratios.end()));
}
BENCHMARK(BM_SigningFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmv::bench
