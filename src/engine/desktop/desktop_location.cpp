/*
 * Chooses where the simulated phone gets its position. A --position flag is parsed into a fixed
 * report served by GivenLocation; without the flag, SystemLocation defers to the system's source.
 * A malformed flag yields no source, only an error for the caller.
 */
#include "engine/desktop/desktop_location.h"

#include <cmath>
#include <cstdlib>

#include "engine/given_location.h"
#include "engine/log.h"
#include "engine/qt/network_module.h"

namespace qmv::engine {

namespace {

constexpr const char* kFlag = "--position";

std::optional<double> readDegrees(const std::string& text, double limit) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The number must use up the whole text, so 12x is refused, as are nan, inf and a latitude of
  // 91.
  if (end != text.c_str() + text.size() || !std::isfinite(value) || std::fabs(value) > limit) {
    return std::nullopt;
  }
  return value;
}

std::optional<LocationReport> readPosition(const std::string& text) {
  // The first comma separates the two: 52.5,13.4 becomes latitude 52.5 and longitude 13.4.
  const auto comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  const auto latitude = readDegrees(text.substr(0, comma), 90);
  const auto longitude = readDegrees(text.substr(comma + 1), 180);
  if (!latitude || !longitude) return std::nullopt;
  LocationReport report;
  report.latitude = latitude;
  report.longitude = longitude;
  return report;
}

// The system's source, looked up when it is first started: the lookup opens the network module,
// loads plugins and may ask D-Bus, and no screen before the signature needs a position, so a
// start-up need not wait for it.
class SystemLocation : public Location {
 public:
  explicit SystemLocation(Loop& loop) : loop_(loop) {}

  void start(Listener listener) override { source().start(std::move(listener)); }
  // Stopping before any start must not trigger the lookup, so this checks source_ instead of
  // calling source().
  void stop() override {
    if (source_) source_->stop();
  }

 private:
  Location& source() {
    if (source_) return *source_;
    source_ = networkModule().makeSystemLocation(loop_);
    if (!source_) {
      log::info("no position source: the phone will report no position (try --position LAT,LON)");
      source_ = std::make_unique<GivenLocation>(loop_, std::nullopt);
    }
    return *source_;
  }

  Loop& loop_;
  std::unique_ptr<Location> source_;
};

}  // namespace

PositionFlag parsePositionFlag(const std::vector<std::string>& arguments) {
  PositionFlag flag;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::optional<std::string> value;
    const std::string& argument = arguments[i];
    if (argument == kFlag) {
      // A flag at the very end has no value; it still counts as given and so ends in the error
      // below.
      if (i + 1 < arguments.size()) value = arguments[++i];
    } else if (argument.rfind(std::string(kFlag) + "=", 0) == 0) {
      value = argument.substr(std::string(kFlag).size() + 1);
    } else {
      continue;
    }
    // Each occurrence overwrites the one before, so the last --position decides, even if it is the
    // malformed one.
    flag.given = true;
    flag.report = value ? readPosition(*value) : std::nullopt;
    flag.error = flag.report ? "" : std::string(kFlag) + " needs LATITUDE,LONGITUDE in degrees";
  }
  return flag;
}

std::unique_ptr<Location> makeDesktopLocation(Loop& loop, const std::vector<std::string>& arguments,
                                              std::string& error) {
  const PositionFlag flag = parsePositionFlag(arguments);
  if (flag.given) {
    // error is written only on this path; a caller can tell failure by the null result.
    if (!flag.report) {
      error = flag.error;
      return nullptr;
    }
    return std::make_unique<GivenLocation>(loop, flag.report);
  }
  return std::make_unique<SystemLocation>(loop);
}

}  // namespace qmv::engine
