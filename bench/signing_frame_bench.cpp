// A frame of the signature screen while the shared trace is signed, painted as the simulator
// window paints it (its render hints, the whole stage) at the full pixels of the tall iOS
// profile, one frame per 60 Hz tick of the 240 Hz samples: the slowest frame, and whether a frame
// late in the signature, with all its ink, costs what an early one does. For the second, a
// signing at the trace's start and one at its last second paint their frames in turn, so that
// both meet the same moods of a shared machine: a second apart, a frame swings by more than all
// the ink adds to it. The trace is signed five times and the middle signature's figures count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "goals.h"
#include "phone_frame.h"
#include "signature_canvas.h"

namespace qmv::bench {
namespace {

constexpr std::size_t kFramesAveraged = 60;  // a second at each end, against the noise of one

const Goal kSlowestFrame{"signing frame, slowest over the shared trace at 960x2079", "ms",
                         "<= 4 ms"};
const Goal kLastOverFirst{"signing frame, last / first over the shared trace", "ratio", "<= 1.5"};

// The trace's touches, frame by frame, as replayShown hands them to a window.
struct Touch {
  engine::TouchPhase phase;
  double x;
  double y;
};
using Frames = std::vector<std::vector<Touch>>;

Frames framesOf(const SignatureTrace& trace) {
  Frames frames(1);
  replayShown(
      trace,
      [&](engine::TouchPhase phase, double x, double y) {
        frames.back().push_back({phase, x, y});
      },
      [&] { frames.emplace_back(); });
  frames.pop_back();  // the touches after the last frame, which no frame shows
  return frames;
}

// A signature on a screen of its own, shown before the finger lands.
struct Signing {
  Signing() { window.paint(canvas.phone().graphics()); }

  void touch(const std::vector<Touch>& touches) {
    for (const Touch& t : touches) canvas.touch(t.phase, t.x, t.y);
  }
  // The painting thread's milliseconds for the frame that shows these touches.
  double frame(const std::vector<Touch>& touches) {
    touch(touches);
    return window.paint(canvas.phone().graphics());
  }

  SignatureCanvas canvas;
  PhoneFrame window{canvas.phone().stage()};
};

void BM_SigningFrame(benchmark::State& state) {
  const SignatureTrace* trace = traceToDraw(state);
  if (!trace) return;
  const Frames frames = framesOf(*trace);
  if (frames.size() < 2 * kFramesAveraged) {
    state.SkipWithError("the trace is too short for its frames");
    return;
  }
  const std::size_t lastSecond = frames.size() - kFramesAveraged;
  std::vector<double> slowest;
  std::vector<double> ratios;
  std::size_t shapes = 0;
  for (auto _ : state) {
    Signing whole;
    std::vector<double> times;
    for (const auto& touches : frames) times.push_back(whole.frame(touches));
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[times.size() * 99 / 100];
    state.counters["frames"] = static_cast<double>(frames.size());
    slowest.push_back(times.back());
    shapes = whole.canvas.canvas().strokeLayer().numChildren();

    Signing early;
    Signing late;
    for (std::size_t i = 0; i < lastSecond; ++i) late.touch(frames[i]);
    late.window.paint(late.canvas.phone().graphics());
    std::vector<double> first;
    std::vector<double> last;
    for (std::size_t i = 0; i < kFramesAveraged; ++i) {
      first.push_back(early.frame(frames[i]));
      last.push_back(late.frame(frames[lastSecond + i]));
    }
    // Medians of the runs of frames: one frame that met the kernel's bookkeeping says little.
    state.counters["first_second_ms"] = medianOf(first);
    state.counters["last_second_ms"] = medianOf(last);
    ratios.push_back(medianOf(last) / medianOf(first));
  }
  state.counters["ink_shapes"] = static_cast<double>(shapes);
  // The middle signature's: frames of a few tenths of a millisecond move with the machine.
  kSlowestFrame.report(medianOf(slowest));
  kLastOverFirst.report(medianOf(ratios));
}
BENCHMARK(BM_SigningFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmv::bench
