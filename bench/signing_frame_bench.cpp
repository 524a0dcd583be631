// A frame of the signature screen while the shared trace is signed, painted as the simulator
// window paints it (its render hints, the whole stage) at the full pixels of the tall iOS
// profile, one frame per 60 Hz tick of the 240 Hz samples: the slowest frame, and whether a frame
// late in the signature, with all its ink, costs what an early one does. The trace is signed three
// times and the middle signature's figures count.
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

void BM_SigningFrame(benchmark::State& state) {
  const SignatureTrace* trace = traceToDraw(state);
  if (!trace) return;
  std::vector<double> slowest;
  std::vector<double> ratios;
  std::size_t shapes = 0;
  for (auto _ : state) {
    SignatureCanvas signing;
    PhoneFrame window(signing.phone().stage());
    // The screen is on show before the finger lands.
    window.paint(signing.phone().graphics());
    std::vector<double> frames;
    replayShown(
        *trace, [&](engine::TouchPhase phase, double x, double y) { signing.touch(phase, x, y); },
        [&] { frames.push_back(window.paint(signing.phone().graphics())); });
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
    // Medians of runs of frames: one frame that met the kernel's bookkeeping says little.
    const double first = medianOf({frames.begin(), frames.begin() + kFramesAveraged});
    const double last = medianOf({frames.end() - kFramesAveraged, frames.end()});
    ratios.push_back(last / first);
    state.counters["first_second_ms"] = first;
    state.counters["last_second_ms"] = last;
    shapes = signing.canvas().strokeLayer().numChildren();
  }
  state.counters["ink_shapes"] = static_cast<double>(shapes);
  // The middle signature's: frames of a few tenths of a millisecond move with the machine.
  kSlowestFrame.report(medianOf(slowest));
  kLastOverFirst.report(medianOf(ratios));
}
BENCHMARK(BM_SigningFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmv::bench
