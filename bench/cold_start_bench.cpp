// A cold start of the app, from the process being started to the login screen drawn, against the
// same for a program that only shows an empty Qt window and paints its first frame; both on the
// Qt platform the run was given (QT_QPA_PLATFORM) and timed to the end of their processes. The app
// starts as a new user's phone each time, on an empty data folder. The two are started in turn,
// so that each pair meets the same moods of a shared machine, and the median of the pairs'
// ratios counts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "goals.h"

namespace qmv::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStarts = 9;

const Goal kColdStart{"cold start to the login screen drawn / an empty Qt window", "ratio",
                      "<= 1.5"};

// Milliseconds from start to end of the program; nothing when it did not end well.
std::optional<double> runMs(const std::vector<std::string>& command) {
  const auto start = Clock::now();
  const ChildEnd end = runChild(command, ChildOutput::Dropped);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (!end.succeeded()) return std::nullopt;
  return ms;
}

void BM_ColdStart(benchmark::State& state) {
  const auto dataDir =
      std::filesystem::temp_directory_path() / ("qmv_cold_start_" + std::to_string(getpid()));
  std::vector<double> app;
  std::vector<double> empty;
  std::vector<double> ratios;
  for (auto _ : state) {
    std::filesystem::remove_all(dataDir);
    const auto appMs =
        runMs({QMV_APP_PROGRAM, "--data-dir", dataDir.string(), "--exit-after-first-frame"});
    const auto emptyMs = runMs({QMV_EMPTY_WINDOW_PROGRAM});
    if (!appMs || !emptyMs) {
      std::filesystem::remove_all(dataDir);
      state.SkipWithError(appMs ? "the empty window did not exit by itself"
                                : "the app did not exit by itself after its first frame");
      return;
    }
    app.push_back(*appMs);
    empty.push_back(*emptyMs);
    ratios.push_back(*appMs / *emptyMs);
  }
  std::filesystem::remove_all(dataDir);
  const double appMedian = medianOf(app);
  const double emptyMedian = medianOf(empty);
  state.counters["app_ms"] = appMedian;
  state.counters["empty_window_ms"] = emptyMedian;
  reportFigure("cold start to the login screen drawn", appMedian, "ms",
               "median of " + std::to_string(kStarts) + "; its goal is the ratio");
  reportFigure("cold start of an empty Qt window", emptyMedian, "ms",
               "median of " + std::to_string(kStarts) + "; the reference of the cold start");
  kColdStart.report(medianOf(ratios));
}
BENCHMARK(BM_ColdStart)->Iterations(kStarts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmv::bench
