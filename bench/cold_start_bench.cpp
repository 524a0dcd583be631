// A cold start of the app, from the process being started to the login screen drawn, against the
// same for a program that only shows an empty window of the kind the app shows (a QRasterWindow)
// and paints its first frame; all on the Qt platform the run was given (QT_QPA_PLATFORM) and timed
// to the moment each says its first frame was flushed (on the machine's monotonic clock), so that
// neither's ending counts. The app starts as a new user's phone each time, on an empty data folder,
// once with the cache folder its last start left and once with an empty one. The plain Qt Widgets
// window is timed beside them for comparison. The programs are started in turn, so that each round
// meets the same moods of a shared machine, and the median of the rounds' ratios counts. Each
// start begins with the machine's writes on disk: the files the app writes would otherwise still
// be written out by the kernel while the next program starts, slowing the empty window that
// follows it by a millisecond and flattering the ratio. Each
// program tells the most memory it had resident when its first frame was drawn (VmHWM); the
// kernel's account of the ended process, which also holds what the app opens right after its
// first frame (the network module among it), stands beside it.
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

// A start swings by milliseconds on a shared machine; the median of many rounds holds still.
constexpr int kStarts = 21;
// fontconfig's own cache of the system's fonts, which it keeps in the same place: no part of
// the app's cache, and a cost the empty window would pay as well.
constexpr const char* kSystemFontCache = "fontconfig";

const Goal kColdStart{"cold start to the login screen drawn / an empty raster window", "ratio",
                      "<= 1.3"};
const Goal kEmptyCache{"cold start with an empty cache / an empty raster window", "ratio",
                       "<= 2.0"};
const Goal kMemory{"memory at the login screen / an empty raster window", "ratio",
                   "<= 1.4 (peak resident set)"};

struct Start {
  double ms = 0;
  double firstFrameMb = 0;  // the peak resident set when the first frame was drawn
  double endMb = 0;         // the peak resident set of the whole run
};

// The number that follows `line` in the output, or nothing.
std::optional<long long> toldNumber(const std::string& output, std::string_view line) {
  const auto at = output.find(line);
  if (at == std::string::npos) return std::nullopt;
  return std::atoll(output.c_str() + at + line.size());
}

// From the program's start to the first frame it tells of; nothing when it did not tell of one
// or did not end well.
std::optional<Start> start(const std::vector<std::string>& command) {
  sync();
  const auto begun = Clock::now();
  const ChildEnd end = runChild(command, ChildOutput::Captured);
  if (!end.succeeded()) return std::nullopt;
  const auto drawnNs = toldNumber(end.output, "first frame at monotonic ns ");
  const auto peakKb = toldNumber(end.output, "peak resident kB ");
  if (!drawnNs || !peakKb) return std::nullopt;
  const auto drawn = Clock::time_point(std::chrono::nanoseconds(*drawnNs));
  return Start{std::chrono::duration<double, std::milli>(drawn - begun).count(),
               static_cast<double>(*peakKb) / 1024, static_cast<double>(end.peakResidentKb) / 1024};
}

// Everything the app keeps in the cache folder goes; the system's font cache stays.
void emptyAppCache(const std::filesystem::path& cacheHome) {
  std::filesystem::create_directories(cacheHome);
  for (const auto& entry : std::filesystem::directory_iterator(cacheHome)) {
    if (entry.path().filename() != kSystemFontCache) std::filesystem::remove_all(entry.path());
  }
}

void BM_ColdStart(benchmark::State& state) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("qmv_cold_start_" + std::to_string(getpid()));
  const auto dataDir = folder / "data";
  const auto cacheHome = folder / "cache";
  // The bench's own cache folder, so that a start before the run or a start of another build
  // leaves nothing in it.
  setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
  const std::vector<std::string> app = {QMV_APP_PROGRAM, "--data-dir", dataDir.string(),
                                        "--exit-after-first-frame"};
  const auto appStart = [&] {
    std::filesystem::remove_all(dataDir);
    return start(app);
  };
  // The first start fills the cache folder that the warm starts find.
  emptyAppCache(cacheHome);
  const bool warmed = appStart().has_value();

  std::vector<double> warmMs, emptyCacheMs, rasterMs, widgetsMs;
  std::vector<double> warmRatios, emptyCacheRatios, widgetsRatios, memoryRatios;
  std::vector<double> appMb, rasterMb, appEndMb, rasterEndMb;
  for (auto _ : state) {
    emptyAppCache(cacheHome);
    const auto emptyCache = warmed ? appStart() : std::nullopt;
    const auto warm = emptyCache ? appStart() : std::nullopt;
    const auto raster = start({QMV_EMPTY_RASTER_WINDOW_PROGRAM});
    const auto widgets = start({QMV_EMPTY_WINDOW_PROGRAM});
    if (!emptyCache || !warm || !raster || !widgets) {
      std::filesystem::remove_all(folder);
      state.SkipWithError(!warm ? "the app did not tell of its first frame"
                          : !raster
                              ? "the empty raster window did not tell of its first frame"
                              : "the empty Qt Widgets window did not tell of its first frame");
      return;
    }
    warmMs.push_back(warm->ms);
    emptyCacheMs.push_back(emptyCache->ms);
    rasterMs.push_back(raster->ms);
    widgetsMs.push_back(widgets->ms);
    warmRatios.push_back(warm->ms / raster->ms);
    emptyCacheRatios.push_back(emptyCache->ms / raster->ms);
    widgetsRatios.push_back(warm->ms / widgets->ms);
    appMb.push_back(warm->firstFrameMb);
    rasterMb.push_back(raster->firstFrameMb);
    appEndMb.push_back(warm->endMb);
    rasterEndMb.push_back(raster->endMb);
    memoryRatios.push_back(warm->firstFrameMb / raster->firstFrameMb);
  }
  std::filesystem::remove_all(folder);
  const std::string rounds = "median of " + std::to_string(kStarts);
  state.counters["app_ms"] = medianOf(warmMs);
  state.counters["empty_raster_window_ms"] = medianOf(rasterMs);
  reportFigure("cold start to the login screen drawn", medianOf(warmMs), "ms",
               rounds + "; its goal is the ratio");
  reportFigure("cold start with an empty cache", medianOf(emptyCacheMs), "ms",
               rounds + "; its goal is the ratio");
  reportFigure("cold start of an empty raster window", medianOf(rasterMs), "ms",
               rounds + "; the reference of the cold start");
  reportFigure("cold start of an empty Qt Widgets window", medianOf(widgetsMs), "ms",
               rounds + "; for comparison");
  reportFigure("cold start to the login screen drawn / an empty Qt Widgets window",
               medianOf(widgetsRatios), "ratio", rounds + "; for comparison, no goal");
  reportFigure("memory at the login screen", medianOf(appMb), "MB",
               rounds + "; peak resident set at the first frame, its goal is the ratio");
  reportFigure("memory of an empty raster window", medianOf(rasterMb), "MB",
               rounds + "; peak resident set at the first frame, the reference of the memory");
  reportFigure("memory at the login screen, whole run", medianOf(appEndMb), "MB",
               rounds + "; peak resident set until the exit, with what opens after the frame");
  reportFigure("memory of an empty raster window, whole run", medianOf(rasterEndMb), "MB",
               rounds + "; peak resident set until the exit");
  kColdStart.report(medianOf(warmRatios));
  kEmptyCache.report(medianOf(emptyCacheRatios));
  kMemory.report(medianOf(memoryRatios));
}
BENCHMARK(BM_ColdStart)->Iterations(kStarts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmv::bench
