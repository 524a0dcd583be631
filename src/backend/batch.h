#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backend/parse_response.h"

namespace qmv::backend {

// One write among many sent together through Parse's batch endpoint. Its callback hears its own
// answer, as it would have from the single call; without one the answer is dispatched.
struct BatchRequest {
  std::string method;
  std::string path;  // below the endpoint, as the single call names it: "classes/Message/<id>"
  nlohmann::json body;
  ParseCallback callback;
};

// Parse Server refuses a batch of more requests than this.
inline constexpr std::size_t kMaxBatchRequests = 50;

// The batch body; Parse Server routes each path only when it carries the mount path of the
// endpoint ("/1/classes/…" for an endpoint ending in "/1/").
nlohmann::json batchBody(const std::vector<BatchRequest>& requests, const std::string& endpoint);

// The answer of each request, in order: its `success` or its `error`. A batch without a list of
// as many answers failed as a whole, and so did each of its requests, with the batch's failure.
std::vector<ParseResponse> splitBatchAnswer(const ParseResponse& batch,
                                            const std::vector<BatchRequest>& requests);

}  // namespace qmv::backend
