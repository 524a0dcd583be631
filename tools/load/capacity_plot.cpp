/*
 * Turns the verdicts of capacity runs into a gnuplot chart, and into JSON that a later run can
 * read back. latencyCurveOf picks three figures from each verdict, plotData writes a block of four
 * columns per curve, and plotScript refers to those blocks by position, so both must get the
 * curves in the same order. An unanswered latency is infinite in memory, null in JSON and NaN in
 * the data.
 */
#include "capacity_plot.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace qmv::load {

namespace {

// Infinity becomes NaN as well, which gnuplot takes as a point to leave out. Other values keep the
// stream's default of six significant digits: 1234.567 is written as 1234.57.
std::string number(double value) {
  if (!std::isfinite(value)) return "NaN";
  std::ostringstream out;
  out << value;
  return out.str();
}

// The top of the chart: a p99 with no answer behind it is marked there, so that the step that
// ended the run shows.
constexpr double kChartTopMs = 10000;

std::string serversName(int servers) {
  return std::to_string(servers) + " Parse Server" + (servers == 1 ? "" : "s");
}

// gnuplot takes a string in double quotes with backslash escapes; a path may hold either.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

LatencyCurve latencyCurveOf(int servers, const std::vector<StepVerdict>& steps) {
  LatencyCurve curve;
  curve.servers = servers;
  for (const StepVerdict& v : steps) curve.points.push_back({v.offered, v.p50Ms, v.p99Ms});
  return curve;
}

nlohmann::json toJson(const LatencyCurve& curve) {
  // JSON has no infinity: an unanswered latency is kept as null.
  const auto latency = [](double ms) { return std::isfinite(ms) ? nlohmann::json(ms) : nullptr; };
  nlohmann::json points = nlohmann::json::array();
  for (const LatencyPoint& p : curve.points) {
    points.push_back(
        {{"offered", p.offered}, {"p50", latency(p.p50Ms)}, {"p99", latency(p.p99Ms)}});
  }
  return {{"servers", curve.servers}, {"points", points}};
}

// A value that is no object gives a curve without points, and an entry of points that is no object
// is skipped.
LatencyCurve latencyCurveFrom(const nlohmann::json& json) {
  LatencyCurve curve;
  if (!json.is_object()) return curve;
  curve.servers = json.value("servers", 1);
  // The null written by toJson, like an absent key, is read back as infinity, so an unanswered
  // latency survives the round trip.
  const auto latency = [](const nlohmann::json& point, const char* key) {
    const auto found = point.find(key);
    return found != point.end() && found->is_number() ? found->get<double>()
                                                      : std::numeric_limits<double>::infinity();
  };
  for (const nlohmann::json& p : json.value("points", nlohmann::json::array())) {
    if (!p.is_object()) continue;
    curve.points.push_back({p.value("offered", 0.0), latency(p, "p50"), latency(p, "p99")});
  }
  return curve;
}

std::string plotData(const std::vector<LatencyCurve>& curves) {
  std::ostringstream out;
  for (std::size_t k = 0; k < curves.size(); ++k) {
    if (k > 0) out << "\n\n";
    out << "# " << serversName(curves[k].servers)
        << ": texts/s offered, p50 ms, p99 ms, the chart's top where the p99 had no answer\n";
    for (const LatencyPoint& p : curves[k].points) {
      // The fourth column is the reverse of the third: a finite p99 gives NaN here and an infinite
      // one the chart's top, so a row is drawn either on the p99 line or as a mark.
      const double unanswered =
          std::isfinite(p.p99Ms) ? std::numeric_limits<double>::quiet_NaN() : kChartTopMs;
      out << number(p.offered) << " " << number(p.p50Ms) << " " << number(p.p99Ms) << " "
          << number(unanswered) << "\n";
    }
  }
  return out.str();
}

std::string plotScript(const std::vector<LatencyCurve>& curves,
                       const std::filesystem::path& dataFile, const std::filesystem::path& png) {
  std::ostringstream out;
  out << "set terminal pngcairo size 1000,640 font \"DejaVu Sans,11\"\n"
      << "set output " << quoted(png.string()) << "\n"
      << "set title \"Send latency against the arrival rate (capacity run)\"\n"
      << "set xlabel \"texts per second offered (all drivers)\"\n"
      << "set ylabel \"latency from arrival to answer, ms (log scale)\"\n"
      << "set logscale y\n"
      << "set yrange [*:" << number(kChartTopMs) << "]\n"
      << "set grid\n"
      << "set key top left\n"
      << "plot " << number(kCapacityLatencyMs)
      << " with lines dashtype 3 linewidth 2 linecolor rgb \"#c00000\" title \"p99 limit, "
      << number(kCapacityLatencyMs / 1000) << " s\"";
  // Each server count keeps one colour: p99 solid, p50 dashed.
  for (std::size_t k = 0; k < curves.size(); ++k) {
    const std::string name = serversName(curves[k].servers);
    // Colours count from 1 and data blocks from 0: the first curve uses index 0 and linecolor 1,
    // and its three plots share that colour.
    const std::string colour = " linecolor " + std::to_string(k + 1);
    // Column 1 is the offered rate; columns 3, 2 and 4 are the p99, the p50 and the mark for an
    // unanswered p99.
    out << ", \\\n  " << quoted(dataFile.string()) << " index " << k
        << " using 1:3 with linespoints pointtype 7 linewidth 2" << colour << " title "
        << quoted(name + ", p99") << ", \\\n  " << quoted(dataFile.string()) << " index " << k
        << " using 1:2 with linespoints pointtype 6 dashtype 2 linewidth 2" << colour << " title "
        << quoted(name + ", p50") << ", \\\n  " << quoted(dataFile.string()) << " index " << k
        << " using 1:4 with points pointtype 9 pointsize 2" << colour << " title "
        << quoted(name + ", p99 unanswered");
  }
  out << "\n";
  return out.str();
}

std::filesystem::path writePlotFiles(const std::vector<LatencyCurve>& curves,
                                     const std::filesystem::path& png) {
  // The suffix goes after the whole name, so run.png gives run.png.dat and run.png.gp.
  const std::filesystem::path data = png.string() + ".dat";
  const std::filesystem::path script = png.string() + ".gp";
  // Each stream is a temporary that closes at the end of its statement, so both files are written
  // out before the script's path is returned to a caller that runs it.
  std::ofstream(data) << plotData(curves);
  std::ofstream(script) << plotScript(curves, data, png);
  return script;
}

}  // namespace qmv::load
