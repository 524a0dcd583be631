#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/location.h"
#include "engine/loop.h"
#include "scenes/signature/signature_records.h"

namespace qmv::scenes::signature {

// The signature screen's wait for a position: it listens to the phone's reports, keeps the latest
// position for the whole run and the readings of one entry of the screen, and checks once a
// second, restarting the source each time, until a usable position is there or ten retries have
// failed.
class PositionCheck {
 public:
  static constexpr int kRetries = 10;
  static constexpr std::int64_t kRetryMs = 1000;

  PositionCheck(engine::Location& location, engine::Loop& loop);
  ~PositionCheck();
  PositionCheck(const PositionCheck&) = delete;
  PositionCheck& operator=(const PositionCheck&) = delete;

  // The screen is about to appear: the tries, the error and the readings start afresh, and the
  // source starts reporting. The position of an earlier entry is kept.
  void beginEntry();
  // The screen has appeared: checks now and then every second. Exactly one of the two runs, once,
  // unless the entry ends first.
  void checkLocAndAlertFail(std::function<void()> onFound, std::function<void()> onGaveUp);
  // The screen is left: no more checks or reports for this entry.
  void endEntry();

  void locationHandler(const engine::LocationReport& report);

  // The latest position the phone reported.
  const Position& returnLoc() const { return location_; }
  // The error message of the latest report, when it had one.
  const std::optional<std::string>& errorMessage() const { return errorMessage_; }
  // Every report of this entry: latitude, longitude, errorCode, errorMessage (those it had) and
  // the dateTime of its arrival.
  const nlohmann::json& allLocs() const { return allLocs_; }
  int locFailTries() const { return locFailTries_; }

 private:
  void check();
  void listen();

  engine::Location& source_;
  engine::Loop& loop_;
  Position location_;
  std::optional<std::string> errorMessage_;
  nlohmann::json allLocs_ = nlohmann::json::array();
  int locFailTries_ = 0;
  std::optional<engine::TimerId> retry_;
  std::function<void()> onFound_;
  std::function<void()> onGaveUp_;
};

}  // namespace qmv::scenes::signature
