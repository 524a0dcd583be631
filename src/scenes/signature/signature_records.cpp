/*
 * Turns the facts of a signing, a position and a time into the records sent to the backend. The
 * functions keep no state, so the caller supplies the clock reading.
 */
#include "scenes/signature/signature_records.h"

#include <cstdio>

#include "backend/message_record.h"
#include "core/local_date.h"

namespace qmv::scenes::signature {

bool isUsable(const Position& position) {
  // The presence tests come first because reading an empty optional is undefined. Latitude 0 with
  // longitude 12.5 is refused too.
  return position.latitude && position.longitude && *position.latitude != 0 &&
         *position.longitude != 0;
}

std::string latLongText(const Position& position) {
  if (!isUsable(position)) return "0,0";
  char text[64];
  // Six decimals each: 40.5 and -73.25 become "40.500000,-73.250000".
  std::snprintf(text, sizeof text, "%f,%f", *position.latitude, *position.longitude);
  return text;
}

backend::signature::Covid19Sig signatureRecord(const SigningFacts& facts, long long pid,
                                               const Position& position,
                                               const std::string& imageUrl,
                                               std::int64_t answeredAtMs) {
  // SDate follows the time passed in, while dateTime stays that of the press, so the two can fall
  // on different days around midnight.
  return {.pid = pid,
          .parentID = facts.parentId,
          .latLong = latLongText(position),
          .deviceID = facts.deviceId,
          .visitor = facts.visitor,
          .SDate = core::localDateText(answeredAtMs),
          .dateTime = facts.dateTime,
          .onUpdate = facts.currentUpdate,
          .telepractice = facts.telepractice ? 1 : 0,
          .missedVisit = facts.missedVisit ? 1 : 0,
          .peVisit = facts.peVisit ? 1 : 0,
          .peChoice = facts.peChoice,
          .imgURL = imageUrl};
}

backend::signature::Covid19SigLog signatureLogRecord(
    long long parentId, long long pid, std::int64_t nowMs, double currentUpdate,
    const std::optional<nlohmann::json>& readings) {
  // Both date fields come from the same nowMs and so describe one moment.
  return {.parentID = parentId,
          .pid = pid,
          .dateTime = backend::message::dateTimeText(nowMs),
          .logDate = core::localDateText(nowMs),
          .onUpdate = currentUpdate,
          .allLocs = readings};
}

}  // namespace qmv::scenes::signature
