/*
 * Builds the JSON of the two kinds of answer and sends each as a create request through the
 * `RestClient`.
 */
#include "backend/records/visit_answer.h"

#include "backend/rest_client.h"

namespace qmv::backend::visit_answer {

using nlohmann::json;

json toJson(const Covid19SigConfirmation& answer) {
  json record = {
      {"parentID", answer.parentID},     {"VDate", answer.VDate}, {"dateTime", answer.dateTime},
      {"DatePosted", answer.DatePosted}, {"CDate", answer.CDate}, {"onUpdate", answer.onUpdate},
  };
  // An unset optional is left out, not sent as null.
  if (answer.pid) record["pid"] = *answer.pid;
  // The test asks whether a value is held, not which: a declined answer's 0 is written too.
  if (answer.confirmed) record["confirmed"] = *answer.confirmed;
  return record;
}

json toJson(const SatApptConfirmation& answer) {
  json record = {
      {"parentID", answer.parentID}, {"MDate", answer.MDate},       {"dateTime", answer.dateTime},
      {"CDate", answer.CDate},       {"apptTime", answer.apptTime}, {"onUpdate", answer.onUpdate},
  };
  if (answer.pid) record["pid"] = *answer.pid;
  return record;
}

void createAnswer(RestClient& rest, const Covid19SigConfirmation& answer, ParseCallback onAnswer) {
  rest.createObject(kClass, toJson(answer), std::move(onAnswer));
}

void createSaturdayAnswer(RestClient& rest, const SatApptConfirmation& answer) {
  // With no callback here, the client hands the answer to its dispatch listeners.
  rest.createObject(kSaturdayClass, toJson(answer), {});
}

}  // namespace qmv::backend::visit_answer
