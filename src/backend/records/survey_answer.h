#pragma once

#include <vector>

#include "backend/batch.h"
#include "backend/records/visit_answer.h"

namespace qmv::backend {

// The backend class `Client2022Survey`, a parent's answer to a survey question for one patient,
// and its copy `Client2022Survey1`, written beside it with the same fields.
namespace survey_answer {

inline constexpr const char* kClass = "Client2022Survey";
inline constexpr const char* kCopyClass = "Client2022Survey1";

struct Client2022Survey {
  // The fields every answer of the row shares (the `confirmed` of a visit answer is never set).
  visit_answer::Covid19SigConfirmation answer{};
  long long pid = 0;
  // `box`k for k from 1: the answer of the question asked, a mark of not asked for the others.
  std::vector<int> boxes{};
  int qvType = 0;
  int aid = 0;
};

nlohmann::json toJson(const Client2022Survey& survey);

// The two creations of one answer, for a batch: the copy first, then the record.
std::vector<BatchRequest> creations(const Client2022Survey& survey, ParseCallback onCopy,
                                    ParseCallback onRecord);

}  // namespace survey_answer
}  // namespace qmv::backend
