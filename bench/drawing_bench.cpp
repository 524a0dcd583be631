// The pen's cost per touch sample, against the 4.17 ms between samples at 240 Hz: the geometry
// alone (points in, shapes out), the whole canvas with its shapes on a stage, and both over one
// long stroke to show that a sample costs the same late in a stroke as early.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "bench_qt.h"
#include "drawing/drawing_canvas.h"
#include "drawing/stroke_geometry.h"
#include "engine/device_profile.h"
#include "engine/manual_loop.h"
#include "engine/platform.h"
#include "engine/qt/qt_graphics.h"
#include "goals.h"
#include "phone_frame.h"
#include "signature_trace.h"

namespace qmv::bench {
namespace {

// Each sample on the thread's own clock: a moment another process had the core is not the pen's.
using Clock = ThreadClock;
using engine::TouchPhase;

constexpr double kSampleIntervalNs = kSampleIntervalMs * 1e6;
constexpr std::size_t kLongStroke = 10'000;
constexpr std::size_t kWindow = 1'000;
const char* const kPerSampleUnit = "% of the 4.17 ms between samples";

const Goal kGeometryPerSample{"signature geometry per touch sample", kPerSampleUnit, "< 1 %"};
const Goal kCanvasPerSample{"signature canvas per touch sample", kPerSampleUnit, "< 1 %"};
const Goal kCanvasSlowestSample{"signature canvas slowest touch sample", kPerSampleUnit, "< 100 %"};
const Goal kCanvasEarlySamples{"signature canvas per touch sample, samples 1-1000 of one stroke",
                               kPerSampleUnit, "< 1 %"};
const Goal kCanvasLateSamples{"signature canvas per touch sample, samples 9001-10000 of one stroke",
                              kPerSampleUnit, "< 1 %"};
const Goal kCanvasLongStroke{"signature canvas long stroke, late / early sample cost", "ratio",
                             "< 1.5 (flat)"};
const Goal kGeometryLongStroke{"signature geometry long stroke, late / early sample cost", "ratio",
                               "< 1.5 (flat)"};

double percentOfInterval(double nsPerSample) { return 100 * nsPerSample / kSampleIntervalNs; }

double nanoseconds(Clock::duration elapsed) {
  return std::chrono::duration<double, std::nano>(elapsed).count();
}

struct CountingSink : drawing::StrokeSink {
  std::size_t shapes = 0;
  void batchBegins() override {}
  void circle(drawing::Vector2D, double) override { ++shapes; }
  void quad(const drawing::StrokeQuad&) override { ++shapes; }
};

void touchPen(drawing::StrokeGeometry& pen, TouchPhase phase, double x, double y) {
  switch (phase) {
    case TouchPhase::Began:
      pen.touchBegan({x, y});
      break;
    case TouchPhase::Moved:
      pen.touchMoved({x, y});
      break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
      pen.touchEnded({x, y});
      break;
  }
}

struct NoHost : drawing::DrawingHost {
  void drawingBegan() override {}
  void setSaveButton() override {}
  nlohmann::json returnLoc() const override { return nlohmann::json::object(); }
};

// A stage the size of the trace's canvas, with the canvas filling it.
struct TraceStage {
  TraceStage()
      : graphics(sourceDir() + "/assets"),
        platform(loop, graphics, {"trace", "ios", kTraceWidth, kTraceHeight, 1}) {}

  std::unique_ptr<drawing::DrawingCanvas> newCanvas() {
    auto canvas = std::make_unique<drawing::DrawingCanvas>(
        platform.stage().root(), drawing::DrawingOptions{engine::colors::black, {}, {}}, host);
    canvas->group().setPosition(kTraceWidth / 2, kTraceHeight / 2);
    return canvas;
  }
  void touch(TouchPhase phase, double x, double y) { platform.stage().touch(phase, x, y); }

  engine::ManualLoop loop;
  engine::QtGraphics graphics;
  engine::Platform platform;
  NoHost host;
};

TraceStage& traceStage() {
  useOffscreenQt();
  static TraceStage stage;
  return stage;
}

const SignatureTrace* traceOrSkip(benchmark::State& state) {
  std::string error;
  const SignatureTrace& trace = signatureTrace(error);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  return &trace;
}

// The trace's samples end to end as one stroke of ten thousand samples.
Stroke longStroke(const SignatureTrace& trace) {
  Stroke stroke;
  while (stroke.size() < kLongStroke) {
    for (const Stroke& part : trace.strokes) {
      for (const TraceSample& sample : part) {
        if (stroke.size() < kLongStroke) stroke.push_back(sample);
      }
    }
  }
  return stroke;
}

// Nanoseconds per sample over the first and the last window of the long stroke.
struct Windows {
  double first = 0;
  double last = 0;
};

template <typename Touch>
Windows timeLongStroke(const Stroke& stroke, Touch touch) {
  Windows windows;
  for (std::size_t k = 0; k < stroke.size(); ++k) {
    const TouchPhase phase = k == 0                   ? TouchPhase::Began
                             : k + 1 == stroke.size() ? TouchPhase::Ended
                                                      : TouchPhase::Moved;
    const auto start = Clock::now();
    touch(phase, stroke[k].x, stroke[k].y);
    const double spent = nanoseconds(Clock::now() - start);
    if (k < kWindow) windows.first += spent / kWindow;
    if (k >= stroke.size() - kWindow) windows.last += spent / kWindow;
  }
  return windows;
}

// First of this file's benchmarks, on the heap its process starts with: thousands of canvases
// drawn and freed before it leave the allocator handing out scattered memory, which a late sample
// would pay for and an early one not.
void BM_LongStrokeStaysFlat(benchmark::State& state) {
  const SignatureTrace* trace = traceOrSkip(state);
  if (!trace) return;
  const Stroke stroke = longStroke(*trace);
  TraceStage& stage = traceStage();
  Windows geometry;
  Windows canvasWindows;
  for (auto _ : state) {
    CountingSink sink;
    drawing::StrokeGeometry pen(sink);
    const Windows g = timeLongStroke(
        stroke, [&](TouchPhase phase, double x, double y) { touchPen(pen, phase, x, y); });
    auto canvas = stage.newCanvas();
    const Windows c = timeLongStroke(
        stroke, [&](TouchPhase phase, double x, double y) { stage.touch(phase, x, y); });
    geometry.first += g.first / state.max_iterations;
    geometry.last += g.last / state.max_iterations;
    canvasWindows.first += c.first / state.max_iterations;
    canvasWindows.last += c.last / state.max_iterations;
  }
  state.counters["canvas_first_ns"] = canvasWindows.first;
  state.counters["canvas_last_ns"] = canvasWindows.last;
  kCanvasEarlySamples.report(percentOfInterval(canvasWindows.first));
  kCanvasLateSamples.report(percentOfInterval(canvasWindows.last));
  kCanvasLongStroke.report(canvasWindows.last / canvasWindows.first);
  kGeometryLongStroke.report(geometry.last / geometry.first);
}
BENCHMARK(BM_LongStrokeStaysFlat)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_StrokeGeometryPerSample(benchmark::State& state) {
  const SignatureTrace* trace = traceOrSkip(state);
  if (!trace) return;
  double spent = 0;
  for (auto _ : state) {
    CountingSink sink;
    drawing::StrokeGeometry pen(sink);
    const auto start = Clock::now();
    replay(*trace, [&](TouchPhase phase, double x, double y) { touchPen(pen, phase, x, y); });
    spent += nanoseconds(Clock::now() - start);
    benchmark::DoNotOptimize(sink.shapes);
  }
  const double samples = static_cast<double>(state.iterations() * trace->samples());
  state.SetItemsProcessed(static_cast<std::int64_t>(samples));
  kGeometryPerSample.report(percentOfInterval(spent / samples));
}
BENCHMARK(BM_StrokeGeometryPerSample)->Unit(benchmark::kMillisecond);

void BM_DrawingCanvasPerSample(benchmark::State& state) {
  const SignatureTrace* trace = traceOrSkip(state);
  if (!trace) return;
  TraceStage& stage = traceStage();
  double spent = 0;
  double slowest = 0;
  for (auto _ : state) {
    auto canvas = stage.newCanvas();
    Clock::duration elapsed{};
    replay(*trace, [&](TouchPhase phase, double x, double y) {
      const auto start = Clock::now();
      stage.touch(phase, x, y);
      const auto one = Clock::now() - start;
      elapsed += one;
      slowest = std::max(slowest, nanoseconds(one));
    });
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    spent += nanoseconds(elapsed);
    benchmark::DoNotOptimize(canvas->strokeLayer().numChildren());
  }
  const double samples = static_cast<double>(state.iterations() * trace->samples());
  state.SetItemsProcessed(static_cast<std::int64_t>(samples));
  kCanvasPerSample.report(percentOfInterval(spent / samples));
  // A touch-down looks for its target among every shape on the stage, ink included.
  kCanvasSlowestSample.report(percentOfInterval(slowest));
}
BENCHMARK(BM_DrawingCanvasPerSample)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmv::bench
