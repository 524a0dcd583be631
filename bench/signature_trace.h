#pragma once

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
void replayStroke(const Stroke& stroke, const TouchSink& touch);
void replay(const SignatureTrace& trace, const TouchSink& touch);

}  // namespace qmv::bench
