/*
 * Turns a survey answer into JSON and pairs two batched creations from that one record, so the
 * copy and the original hold the same fields.
 */
#include "backend/records/survey_answer.h"

#include <string>

#include "backend/rest_client.h"

namespace qmv::backend::survey_answer {

using nlohmann::json;

json toJson(const Client2022Survey& survey) {
  json record = visit_answer::toJson(survey.answer);
  record["pid"] = survey.pid;
  // Names count from 1 while the vector counts from 0: three boxes give `box1` to `box3`; none add
  // no field.
  for (std::size_t k = 1; k <= survey.boxes.size(); ++k) {
    record["box" + std::to_string(k)] = survey.boxes[k - 1];
  }
  record["qvType"] = survey.qvType;
  record["aid"] = survey.aid;
  return record;
}

std::vector<BatchRequest> creations(const Client2022Survey& survey, ParseCallback onCopy,
                                    ParseCallback onRecord) {
  const json record = toJson(survey);
  return {RestClient::batchedCreate(kCopyClass, record, std::move(onCopy)),
          RestClient::batchedCreate(kClass, record, std::move(onRecord))};
}

}  // namespace qmv::backend::survey_answer
