#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "capacity.h"

namespace qmv::load {

// The latencies of a capacity run at each step, for its picture: p50 and p99 against the
// arrival rate, a pair of lines for each count of Parse Servers measured.
struct LatencyPoint {
  double offered = 0;  // texts per second asked for
  double p50Ms = 0;
  double p99Ms = 0;
};
struct LatencyCurve {
  int servers = 1;
  std::vector<LatencyPoint> points;
};

LatencyCurve latencyCurveOf(int servers, const std::vector<StepVerdict>& steps);
// The curve of an earlier run travels in its result file, so that the run of more servers draws
// both.
nlohmann::json toJson(const LatencyCurve& curve);
LatencyCurve latencyCurveFrom(const nlohmann::json& json);

// gnuplot's data: a block per curve, two blank lines apart (gnuplot's `index`); a latency with
// no answer behind it (infinite) is NaN, which gnuplot leaves out of its line, and such a p99 is
// marked at the chart's top instead.
std::string plotData(const std::vector<LatencyCurve>& curves);
// A script that draws dataFile's curves into png with the 1 s p99 limit.
std::string plotScript(const std::vector<LatencyCurve>& curves,
                       const std::filesystem::path& dataFile, const std::filesystem::path& png);

// Writes the data and the script beside png (png.dat, png.gp) and returns the script's path.
std::filesystem::path writePlotFiles(const std::vector<LatencyCurve>& curves,
                                     const std::filesystem::path& png);

}  // namespace qmv::load
