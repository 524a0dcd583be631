#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/lifetime.h"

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

// Writes the day records of a phone's texts. A day's records are looked up once: later texts of
// that day update them by id, and look them up anew only when the backend no longer has one.
class TextConvoRecords {
 public:
  explicit TextConvoRecords(RestClient& rest);

  // Updates the day's records with the transcript, or creates the record when the day has none;
  // when the backend cannot say, nothing is written. A transcript that comes while its day is
  // being looked up waits for the answer; of several waiting, the newest is written, as it
  // holds the others.
  void save(const QVStatusUpdate& status);

 private:
  struct Day {
    std::vector<std::string> ids;  // the records found or created, once known
    bool lookingUp = false;
    std::optional<QVStatusUpdate> waiting;
  };

  void lookUp(const std::string& key, const QVStatusUpdate& status);
  void update(const std::string& key, const QVStatusUpdate& status);
  // The day's lookup has ended, its records known or not: what waited is written now.
  void settle(const std::string& key);

  RestClient& rest_;
  std::map<std::string, Day> days_;
  engine::Lifetime lifetime_;
};

}  // namespace status_update
}  // namespace qmv::backend
