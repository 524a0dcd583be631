#pragma once

#include <optional>
#include <string>

#include "backend/parse_response.h"

namespace qmv::backend {

class RestClient;

// The backend classes a parent's answer to a reminder or visit confirmation writes:
// `Covid19SigConfirmation` (confirmed or declined) and, for each confirmed appointment of a
// message naming several, `SatApptConfirmation`.
namespace visit_answer {

inline constexpr const char* kClass = "Covid19SigConfirmation";
inline constexpr const char* kSaturdayClass = "SatApptConfirmation";

struct Covid19SigConfirmation {
  long long parentID = 0;
  std::optional<long long> pid{};  // none when neither the message nor the viewer names one
  std::string VDate{};             // the message's `MDate`
  std::string dateTime{};          // when the row was drawn, as messages write it
  std::string DatePosted{};        // the same moment, "%Y-%m-%d %H:%M"
  std::string CDate{};             // the same day, "%Y-%m-%d"
  double onUpdate = 0;
  std::optional<int> confirmed{};  // 1 or 0, set by the press
};

struct SatApptConfirmation {
  long long parentID = 0;
  std::optional<long long> pid{};
  std::string MDate{};
  std::string dateTime{};
  std::string CDate{};
  std::string apptTime{};
  double onUpdate = 0;
};

nlohmann::json toJson(const Covid19SigConfirmation& answer);
nlohmann::json toJson(const SatApptConfirmation& answer);

void createAnswer(RestClient& rest, const Covid19SigConfirmation& answer, ParseCallback onAnswer);
void createSaturdayAnswer(RestClient& rest, const SatApptConfirmation& answer);

}  // namespace visit_answer
}  // namespace qmv::backend
