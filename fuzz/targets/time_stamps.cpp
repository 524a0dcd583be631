// Times from the backend ("2024-11-25T15:30:00.000Z"), local date texts ("2024-11-25") and the
// date records that the profile keeps of them, in a zone with daylight saving time.
#include "calendar/time_stamps.h"

#include "core/local_date.h"
#include "fuzz_input.h"
#include "fuzz_targets.h"

namespace qmv::fuzz {

void timeStamps(std::string_view input) {
  const std::string text(input);
  if (const auto epochMs = calendar::isoTimeToEpochMs(text)) {
    core::dateRecord(*epochMs);
    core::localDateText(*epochMs);
  }
  if (const auto record = calendar::makeTimeStampFull(text)) calendar::localTimeOf(*record);
  if (const auto day = calendar::makeTimeStampFlipped(text)) calendar::localTimeOf(*day);

  const nlohmann::json record = asJson(input);
  if (record.is_discarded()) return;
  const std::int64_t at = calendar::localTimeOf(record);
  core::dateRecord(at);
  core::localDateTextDaysBefore(at, 14);
  if (record.is_array()) {
    for (const auto& day : record) calendar::localTimeOf(day);
  }
}

}  // namespace qmv::fuzz
