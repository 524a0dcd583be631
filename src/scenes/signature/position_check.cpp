/*
 * Polls for a usable position on the loop's timer while source reports arrive through
 * locationHandler. beginEntry must come before checkLocAndAlertFail, because it resets the tries
 * and starts the source; both outcomes pass through endEntry, which keeps the readings for the
 * owner.
 */
#include "scenes/signature/position_check.h"

#include "backend/message_record.h"

namespace qmv::scenes::signature {

PositionCheck::PositionCheck(engine::Location& location, engine::Loop& loop)
    : source_(location), loop_(loop) {}

PositionCheck::~PositionCheck() { endEntry(); }

void PositionCheck::beginEntry() {
  endEntry();
  locFailTries_ = 0;
  errorMessage_.reset();
  allLocs_ = nlohmann::json::array();
  listen();
}

void PositionCheck::checkLocAndAlertFail(std::function<void()> onFound,
                                         std::function<void()> onGaveUp) {
  onFound_ = std::move(onFound);
  onGaveUp_ = std::move(onGaveUp);
  check();
}

void PositionCheck::endEntry() {
  // The timer's callback holds this object, so it must not outlive the entry or the destructor.
  if (retry_) loop_.cancel(*retry_);
  retry_.reset();
  onFound_ = nullptr;
  onGaveUp_ = nullptr;
  source_.stop();
}

void PositionCheck::listen() {
  source_.start([this](const engine::LocationReport& report) { locationHandler(report); });
}

void PositionCheck::check() {
  retry_.reset();
  if (isUsable(location_)) {
    // Taken out first, since endEntry clears both callbacks. An earlier entry's position can
    // succeed here at once, within the caller's own call.
    const auto onFound = std::move(onFound_);
    endEntry();
    if (onFound) onFound();
    return;
  }
  // The first check and ten retries make eleven checks, so giving up comes about ten seconds after
  // the first.
  if (locFailTries_ < kRetries) {
    ++locFailTries_;
    source_.stop();
    listen();
    retry_ = loop_.after(kRetryMs, [this] { check(); });
    return;
  }
  const auto onGaveUp = std::move(onGaveUp_);
  endEntry();
  if (onGaveUp) onGaveUp();
}

void PositionCheck::locationHandler(const engine::LocationReport& report) {
  // A report without coordinates also replaces the position, leaving it unusable.
  location_ = {report.latitude, report.longitude};
  errorMessage_ = report.errorMessage;
  nlohmann::json reading = nlohmann::json::object();
  if (report.latitude) reading["latitude"] = *report.latitude;
  if (report.longitude) reading["longitude"] = *report.longitude;
  if (report.errorCode) reading["errorCode"] = *report.errorCode;
  if (report.errorMessage) reading["errorMessage"] = *report.errorMessage;
  reading["dateTime"] = backend::message::dateTimeText(loop_.now());
  allLocs_.push_back(std::move(reading));
}

}  // namespace qmv::scenes::signature
