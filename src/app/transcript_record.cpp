/*
 * Turns a stored text's transcript into one record save per patient id. All the times in a record
 * come from the one instant passed in, written as local day, local clock and UTC, so the records
 * of one call agree with each other.
 */
#include "app/transcript_record.h"

#include <cstdio>
#include <ctime>

#include "backend/records/status_update.h"
#include "core/local_date.h"

namespace qmv::app {

namespace {

// The pattern's result must fit in 32 characters with its terminator; strftime returns 0
// otherwise, which gives an empty string. The longest pattern used here yields 16.
std::string localTimeText(std::int64_t epochMs, const char* pattern) {
  const std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, pattern, &local);
  return std::string(text, length);
}

}  // namespace

std::string utcDatePosted(std::int64_t epochMs) {
  const std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[48];
  // tm_year counts from 1900 and tm_mon from 0: March 2024 arrives as 124 and 2.
  std::snprintf(text, sizeof text, "%d-%02d-%02d %d:%d", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min);
  return text;
}

void saveQVStatusUpdate(backend::status_update::TextConvoRecords& records,
                        const TextTranscript& transcript, std::int64_t nowMs,
                        double currentUpdate) {
  // The local day can differ from the UTC one: 20:30 on 5 March 2024 at UTC-5 keeps 2024-03-05
  // here, while UTCDatePosted reads "2024-03-06 1:30".
  const std::string today = core::localDateText(nowMs);
  const std::string clock = localTimeText(nowMs, "%H:%M");
  for (const long long pid : transcript.pids) {
    records.save({.pid = pid,
                  .VDate = today,
                  .aid = transcript.aid,
                  .tid = transcript.partnerId,
                  .parentID = transcript.parentID,
                  .startTime = clock,
                  .statusUpdate = transcript.text,
                  .endTime = clock,
                  .DatePosted = localTimeText(nowMs, "%Y-%m-%d %H:%M"),
                  .UTCDatePosted = utcDatePosted(nowMs),
                  .onUpdate = currentUpdate});
  }
}

}  // namespace qmv::app
