#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

namespace qmv::load {

// The rising rate of a capacity run: texts offered per second (all driver processes together)
// in steps of equal length.
struct CapacitySchedule {
  double stepSeconds = 12;
  double startRate = 10;
  double rateStep = 10;
  int maxSteps = 40;

  double rateOf(int step) const { return startRate + rateStep * step; }
  std::int64_t stepMs() const { return static_cast<std::int64_t>(stepSeconds * 1000); }
};

// What a driver process tells runCapacity on standard output, a line each: the word and its
// JSON. Ready once its phones are signed in; a step's report once the step is over; its ledger
// at the end.
inline constexpr const char* kCapacityReady = "capacity-ready";
inline constexpr const char* kCapacityStep = "capacity-step";
inline constexpr const char* kCapacityFinal = "capacity-final";
// And what runCapacity tells the drivers: files in their control folder holding a moment in
// milliseconds of the epoch, when the schedule begins, and that it has ended.
inline constexpr const char* kCapacityGoFile = "go";
inline constexpr const char* kCapacityStopFile = "stop";

// A step is taken while its p99 stays under this, from a text's arrival to its answer.
inline constexpr double kCapacityLatencyMs = 1000;

// What one driver process saw of one step.
struct StepReport {
  int step = 0;
  std::size_t arrivals = 0;         // texts the schedule asked for
  std::vector<double> latenciesMs;  // of those shown delivered at their first sending
  std::size_t notDelivered = 0;     // shown not delivered (sent again or not)
  std::size_t texts = 0;            // texts a phone began
  // Arrivals that found no free phone for longer than kPhoneWaitMs: more than a few of them
  // means the phones, not the backend, set the pace.
  std::size_t waitedForPhone = 0;
  double cpuPercent = 0;  // of one core, the process's own
};
inline constexpr std::int64_t kPhoneWaitMs = 100;
nlohmann::json toJson(const StepReport& report);
StepReport stepReportFrom(const nlohmann::json& json);

// One step over every driver process.
struct StepVerdict {
  int step = 0;
  double offered = 0;  // texts per second asked for
  double taken = 0;    // texts per second shown delivered
  double p50Ms = 0;    // infinite when half of the arrivals had no delivered answer
  double p99Ms = 0;    // infinite when more than 1 % of the arrivals had no delivered answer
  std::size_t arrivals = 0;
  std::size_t texts = 0;
  std::size_t notDelivered = 0;
  std::size_t waitedForPhone = 0;
  double driverCpuPeak = 0;  // percent of a core, the busiest process
  bool ok = false;
};

// An arrival with no delivered answer counts as slower than every answer.
StepVerdict judgeStep(const std::vector<StepReport>& shards, const CapacitySchedule& schedule);

// The texts per second taken at the last step before the first one that missed its latency or
// lost, duplicated or misdelivered anything (faultsByStep, from the ledgers); 0 when the first did.
double capacityOf(const std::vector<StepVerdict>& steps,
                  const std::map<int, std::size_t>& faultsByStep);

}  // namespace qmv::load
