#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/display_object.h"

namespace qmv::bench {

// A recorded signature: strokes of touch samples at 240 Hz on a 700 x 400 canvas.
struct TraceSample {
  double x = 0;
  double y = 0;
  double ms = 0;
};
using Stroke = std::vector<TraceSample>;

struct SignatureTrace {
  std::vector<Stroke> strokes;
  std::size_t samples() const;
};

inline constexpr double kTraceWidth = 700;
inline constexpr double kTraceHeight = 400;
inline constexpr double kSampleIntervalMs = 1000.0 / 240;

// The shared trace of the repository (`../shared/bench/signature_trace.json` beside the source
// folder), read once. An empty trace and a message in `error` when it cannot be read.
const SignatureTrace& signatureTrace(std::string& error);

// Plays strokes as a finger would: down on the first sample, moved through the middle ones, up
// on the last.
using TouchSink = std::function<void(engine::TouchPhase, double x, double y)>;

// Where the trace's samples land on a signature canvas of the screen (its touch area's content
// bounds): scaled to the canvas's width and centred on it.
class TracePlacement {
 public:
  explicit TracePlacement(const engine::Bounds& canvas);
  engine::Point at(double traceX, double traceY) const;

 private:
  double left_;
  double top_;
  double scale_;
};
void replayStroke(const Stroke& stroke, const TouchSink& touch);
void replay(const SignatureTrace& trace, const TouchSink& touch);
// The same while a window shows it: a frame after every fourth sample (240 Hz samples, 60 Hz
// frames).
void replayShown(const SignatureTrace& trace, const TouchSink& touch,
                 const std::function<void()>& frame);

// The shared trace for a benchmark that draws it, with Qt ready to draw; nothing, and the
// benchmark skipped with the reason, when the trace cannot be read.
const SignatureTrace* traceToDraw(benchmark::State& state);

}  // namespace qmv::bench
