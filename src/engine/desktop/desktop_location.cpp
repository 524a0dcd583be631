#include "engine/desktop/desktop_location.h"

#include <cmath>
#include <cstdlib>

#include "engine/given_location.h"
#include "engine/log.h"
#include "engine/qt/qt_location.h"

namespace qmv::engine {

namespace {

constexpr const char* kFlag = "--position";

std::optional<double> readDegrees(const std::string& text, double limit) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value) || std::fabs(value) > limit) {
    return std::nullopt;
  }
  return value;
}

std::optional<LocationReport> readPosition(const std::string& text) {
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

}  // namespace

PositionFlag parsePositionFlag(const std::vector<std::string>& arguments) {
  PositionFlag flag;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::optional<std::string> value;
    const std::string& argument = arguments[i];
    if (argument == kFlag) {
      if (i + 1 < arguments.size()) value = arguments[++i];
    } else if (argument.rfind(std::string(kFlag) + "=", 0) == 0) {
      value = argument.substr(std::string(kFlag).size() + 1);
    } else {
      continue;
    }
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
    if (!flag.report) {
      error = flag.error;
      return nullptr;
    }
    return std::make_unique<GivenLocation>(loop, flag.report);
  }
  if (auto system = QtLocation::createDefault(loop)) return system;
  log::info("no position source: the phone will report no position (try --position LAT,LON)");
  return std::make_unique<GivenLocation>(loop, std::nullopt);
}

}  // namespace qmv::engine
