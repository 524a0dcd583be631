// A cold start of the app, from the process being started to the login screen drawn, against the
// same for a program that only shows an empty Qt window and paints its first frame; both on the
// Qt platform the run was given (QT_QPA_PLATFORM) and timed to the moment each says its first frame
// was flushed (on the machine's monotonic clock), so that neither's ending counts. The app
// starts as a new user's phone each time, on an empty data folder. The two are started in turn,
// so that each pair meets the same moods of a shared machine, and the median of the pairs'
// ratios counts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "goals.h"

namespace qmv::bench {
namespace {

using Clock = std::chrono::steady_clock;

// A start swings by milliseconds on a shared machine; the median of many pairs holds still.
constexpr int kStarts = 21;

const Goal kColdStart{"cold start to the login screen drawn / an empty Qt window", "ratio",
                      "<= 1.5"};

// Milliseconds from the program's start to the first frame it tells of; nothing when it did not
// tell of one or did not end well.
std::optional<double> runMs(const std::vector<std::string>& command) {
  const auto start = Clock::now();
  const ChildEnd end = runChild(command, ChildOutput::Captured);
  if (!end.succeeded()) return std::nullopt;
  static constexpr std::string_view kLine = "first frame at monotonic ns ";
  const auto at = end.output.find(kLine);
  if (at == std::string::npos) return std::nullopt;
  const long long drawnNs = std::atoll(end.output.c_str() + at + kLine.size());
  const auto drawn = Clock::time_point(std::chrono::nanoseconds(drawnNs));
  return std::chrono::duration<double, std::milli>(drawn - start).count();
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
      state.SkipWithError(appMs ? "the empty window did not tell of its first frame"
                                : "the app did not tell of its first frame");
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
