#include "backend/records/status_update.h"

#include <nlohmann/json.hpp>

#include "backend/rest_client.h"
#include "core/record_fields.h"

namespace qmv::backend::status_update {
namespace {

using nlohmann::json;

// A text conversation's visit lasts the minute of its text.
constexpr const char* kTotalTime = "00m, 01s";
constexpr double kVisitTime = 0.0167;

json dayKey(const QVStatusUpdate& status) {
  json key = {{"pid", status.pid}, {"VDate", status.VDate}, {"textConvo", 1}};
  if (status.aid) {
    key["aid"] = *status.aid;
  } else {
    key["tid"] = status.tid;
  }
  return key;
}

json textFields(const QVStatusUpdate& status) {
  return {{"statusUpdate", status.statusUpdate},
          {"endTime", status.endTime},
          {"DatePosted", status.DatePosted},
          {"UTCDatePosted", status.UTCDatePosted},
          {"onUpdate", status.onUpdate}};
}

json newRecord(const QVStatusUpdate& status) {
  json record = textFields(status);
  record.update(dayKey(status));
  record["parentID"] = status.parentID;
  record["startTime"] = status.startTime;
  record["totalTime"] = kTotalTime;
  record["visitTime"] = kVisitTime;
  return record;
}

}  // namespace

void saveTextConvo(RestClient& rest, const QVStatusUpdate& status) {
  rest.getObjects(kClass, {{"where", dayKey(status)}},
                  [&rest, written = textFields(status),
                   created = newRecord(status)](const ParseResponse& answer) {
                    if (!answer.ok()) return;
                    const auto found = answer.resultList();
                    if (!found.is_array() || found.empty()) {
                      rest.createObject(kClass, created, {});
                      return;
                    }
                    for (const auto& record : found) {
                      const std::string id = core::readText(record, "objectId");
                      if (!id.empty()) rest.updateObject(kClass, id, written, {});
                    }
                  });
}

}  // namespace qmv::backend::status_update
