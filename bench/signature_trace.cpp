/*
 * Reads a recorded signature from a JSON file once per process and plays it back as touch events.
 * Control runs from traceToDraw, which loads the trace or skips the benchmark, to replay or
 * replayShown, which pass the strokes in order to the caller's sink. The sink receives the trace's
 * own coordinates, so a caller that draws on another canvas converts them with TracePlacement.
 */
#include "signature_trace.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "bench_qt.h"
#include "goals.h"

namespace qmv::bench {

namespace {

struct LoadedTrace {
  SignatureTrace trace;
  std::string error;
};

LoadedTrace load() {
  LoadedTrace loaded;
  const std::string path = sourceDir() + "/../shared/bench/signature_trace.json";
  std::ifstream file(path);
  if (!file) {
    loaded.error = "the signature trace is missing: " + path;
    return loaded;
  }
  const nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
  // The parser returns a discarded value instead of throwing. contains() is false for anything but
  // an object and must come before the const operator[], which needs an existing key.
  if (document.is_discarded() || !document.contains("strokes") || !document["strokes"].is_array()) {
    loaded.error = "the signature trace is not a JSON object with strokes: " + path;
    return loaded;
  }
  for (const auto& stroke : document["strokes"]) {
    Stroke samples;
    for (const auto& sample : stroke) {
      if (!sample.is_array() || sample.size() < 3) continue;
      samples.push_back(
          {sample[0].get<double>(), sample[1].get<double>(), sample[2].get<double>()});
    }
    if (!samples.empty()) loaded.trace.strokes.push_back(std::move(samples));
  }
  if (loaded.trace.strokes.empty()) loaded.error = "the signature trace holds no strokes: " + path;
  return loaded;
}

}  // namespace

std::size_t SignatureTrace::samples() const {
  std::size_t count = 0;
  for (const Stroke& stroke : strokes) count += stroke.size();
  return count;
}

const SignatureTrace& signatureTrace(std::string& error) {
  // Loaded on the first call only, so a failure is kept too: later calls report the same error
  // without trying the file again.
  static const LoadedTrace loaded = load();
  error = loaded.error;
  return loaded.trace;
}

// One scale serves both axes, which keeps the signature's proportions. A 1050 x 800 canvas at y 0
// gives scale 1.5, a drawn height of 600 and a top of 100.
TracePlacement::TracePlacement(const engine::Bounds& canvas)
    : left_(canvas.x),
      top_(canvas.y + canvas.height / 2 - kTraceHeight * canvas.width / kTraceWidth / 2),
      scale_(canvas.width / kTraceWidth) {}

engine::Point TracePlacement::at(double traceX, double traceY) const {
  return {left_ + traceX * scale_, top_ + traceY * scale_};
}

void replayStroke(const Stroke& stroke, const TouchSink& touch) {
  if (stroke.empty()) return;
  touch(engine::TouchPhase::Began, stroke.front().x, stroke.front().y);
  // A stroke of one sample skips this loop and still sends Began and Ended, both at the same
  // point.
  for (std::size_t k = 1; k + 1 < stroke.size(); ++k) {
    touch(engine::TouchPhase::Moved, stroke[k].x, stroke[k].y);
  }
  touch(engine::TouchPhase::Ended, stroke.back().x, stroke.back().y);
}

void replay(const SignatureTrace& trace, const TouchSink& touch) {
  for (const Stroke& stroke : trace.strokes) replayStroke(stroke, touch);
}

void replayShown(const SignatureTrace& trace, const TouchSink& touch,
                 const std::function<void()>& frame) {
  constexpr std::size_t kSamplesPerFrame = 4;
  // The count runs on across strokes, and up to three touches at the end get no frame: ten touches
  // give frames after the fourth and the eighth.
  std::size_t sinceFrame = 0;
  replay(trace, [&](engine::TouchPhase phase, double x, double y) {
    touch(phase, x, y);
    if (++sinceFrame < kSamplesPerFrame) return;
    sinceFrame = 0;
    frame();
  });
}

const SignatureTrace* traceToDraw(benchmark::State& state) {
  std::string error;
  const SignatureTrace& trace = signatureTrace(error);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  useOffscreenQt();
  return &trace;
}

}  // namespace qmv::bench
