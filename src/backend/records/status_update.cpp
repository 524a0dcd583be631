#include "backend/records/status_update.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "backend/rest_client.h"
#include "core/record_fields.h"

namespace qmv::backend::status_update {
namespace {

using nlohmann::json;

// A text conversation's visit lasts the minute of its text.
constexpr const char* kTotalTime = "00m, 01s";
constexpr double kVisitTime = 0.0167;
// Parse's answer for an object that is not there (any more, or not for this session).
constexpr long long kObjectNotFound = 101;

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

TextConvoRecords::TextConvoRecords(RestClient& rest) : rest_(rest) {}

void TextConvoRecords::save(const QVStatusUpdate& status) {
  const std::string key = dayKey(status).dump();
  Day& day = days_[key];
  if (day.lookingUp) {
    day.waiting = status;
  } else if (day.ids.empty()) {
    lookUp(key, status);
  } else {
    update(key, status);
  }
}

void TextConvoRecords::lookUp(const std::string& key, const QVStatusUpdate& status) {
  days_[key].lookingUp = true;
  rest_.getObjects(kClass, {{"where", dayKey(status)}},
                   lifetime_.bind([this, key, status](const ParseResponse& answer) {
                     if (!answer.ok()) return settle(key);
                     std::vector<std::string> ids;
                     for (const auto& record : answer.resultList()) {
                       if (auto id = core::readText(record, "objectId"); !id.empty())
                         ids.push_back(id);
                     }
                     if (ids.empty()) {
                       rest_.createObject(kClass, newRecord(status),
                                          lifetime_.bind([this, key](const ParseResponse& created) {
                                            if (created.ok()) {
                                              const auto id =
                                                  core::readText(*created.response, "objectId");
                                              if (!id.empty()) days_[key].ids = {id};
                                            }
                                            settle(key);
                                          }));
                       return;
                     }
                     days_[key].ids = std::move(ids);
                     update(key, status);
                     settle(key);
                   }));
}

void TextConvoRecords::update(const std::string& key, const QVStatusUpdate& status) {
  for (const std::string& id : days_[key].ids) {
    rest_.updateObject(kClass, id, textFields(status),
                       lifetime_.bind([this, key, id, status](const ParseResponse& answer) {
                         if (answer.ok() || answer.code != kObjectNotFound) return;
                         // Gone from the backend: the day is looked up again, for this text,
                         // which waits as any other when the lookup has begun already.
                         Day& day = days_[key];
                         std::erase(day.ids, id);
                         if (day.ids.empty()) save(status);
                       }));
  }
}

void TextConvoRecords::settle(const std::string& key) {
  Day& day = days_[key];
  day.lookingUp = false;
  if (const auto waiting = std::exchange(day.waiting, std::nullopt)) save(*waiting);
}

}  // namespace qmv::backend::status_update
