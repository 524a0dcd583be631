/*
 * Turns the drivers' reports into the figure a capacity run is judged by. Reports cross between
 * processes as JSON through toJson and stepReportFrom, whose keys must match. judgeStep merges the
 * reports of one step into a verdict, and capacityOf walks the verdicts in step order to find the
 * last rate that held.
 */
#include "capacity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qmv::load {

nlohmann::json toJson(const StepReport& r) {
  return {
      {"step", r.step},     {"arrivals", r.arrivals},         {"latencies", r.latenciesMs},
      {"texts", r.texts},   {"notDelivered", r.notDelivered}, {"waitedForPhone", r.waitedForPhone},
      {"cpu", r.cpuPercent}};
}

StepReport stepReportFrom(const nlohmann::json& j) {
  StepReport r;
  r.step = j.value("step", 0);
  r.arrivals = j.value("arrivals", std::size_t{0});
  r.latenciesMs = j.value("latencies", std::vector<double>());
  r.texts = j.value("texts", std::size_t{0});
  r.notDelivered = j.value("notDelivered", std::size_t{0});
  r.waitedForPhone = j.value("waitedForPhone", std::size_t{0});
  r.cpuPercent = j.value("cpu", 0.0);
  return r;
}

StepVerdict judgeStep(const std::vector<StepReport>& shards, const CapacitySchedule& schedule) {
  StepVerdict v;
  v.step = shards.empty() ? 0 : shards.front().step;
  v.offered = schedule.rateOf(v.step);
  std::vector<double> latencies;
  for (const StepReport& r : shards) {
    v.arrivals += r.arrivals;
    v.texts += r.texts;
    v.notDelivered += r.notDelivered;
    v.waitedForPhone += r.waitedForPhone;
    v.driverCpuPeak = std::max(v.driverCpuPeak, r.cpuPercent);
    latencies.insert(latencies.end(), r.latenciesMs.begin(), r.latenciesMs.end());
  }
  // Worked out before the padding below, which would count unanswered arrivals as delivered.
  v.taken = static_cast<double>(latencies.size()) / schedule.stepSeconds;
  const std::size_t answered = std::min(latencies.size(), v.arrivals);
  // Arrivals without an answer enter as infinity and sort last: with 100 arrivals and 98 answers
  // the p99 is the 99th value, which is infinite, and the step fails.
  latencies.resize(v.arrivals, std::numeric_limits<double>::infinity());
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) {
    // Nearest rank: for 250 values and q = 0.99, ceil(247.5) is 248, so index 247 is read.
    const auto quantile = [&latencies](double q) {
      const auto at =
          static_cast<std::size_t>(std::ceil(q * static_cast<double>(latencies.size())));
      return latencies[std::min(latencies.size() - 1, at == 0 ? 0 : at - 1)];
    };
    v.p50Ms = quantile(0.5);
    v.p99Ms = quantile(0.99);
  }
  // Without the test on answered, a step with no arrivals would pass with a p99 of 0.
  v.ok = answered > 0 && v.p99Ms < kCapacityLatencyMs && v.notDelivered == 0;
  return v;
}

double capacityOf(const std::vector<StepVerdict>& steps,
                  const std::map<int, std::size_t>& faultsByStep) {
  double taken = 0;
  for (const StepVerdict& v : steps) {
    const auto faults = faultsByStep.find(v.step);
    // The first bad step ends the search, so a good step after it cannot raise the figure.
    if (!v.ok || (faults != faultsByStep.end() && faults->second > 0)) break;
    taken = v.taken;
  }
  return taken;
}

}  // namespace qmv::load
