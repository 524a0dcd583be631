#pragma once

#include <optional>
#include <string>

namespace qmv::backend {

class RestClient;

// The backend class `QVStatusUpdate`: the practice's note of a patient's day. A text
// conversation with a parent keeps one per patient and day (`textConvo` 1), holding that day's
// transcript.
namespace status_update {

inline constexpr const char* kClass = "QVStatusUpdate";

struct QVStatusUpdate {
  // The day's record is found by patient, date and either the visit (`aid`) or the therapist.
  long long pid = 0;
  std::string VDate{};
  std::optional<long long> aid{};
  long long tid = 0;
  // Written on a new record only.
  long long parentID = 0;
  std::string startTime{};
  // Written on every text.
  std::string statusUpdate{};
  std::string endTime{};
  std::string DatePosted{};
  std::string UTCDatePosted{};
  double onUpdate = 0;
};

// Updates the day's records with the transcript, or creates the record when the day has none;
// when the backend cannot say, nothing is written.
void saveTextConvo(RestClient& rest, const QVStatusUpdate& status);

}  // namespace status_update
}  // namespace qmv::backend
