/*
 * Packs several writes into one request body and splits the single answer back into one answer per
 * request. Requests and answers are matched by position alone, so both functions must be given the
 * same list in the same order.
 */
#include "backend/batch.h"

namespace qmv::backend {

using nlohmann::json;

namespace {

std::string mountPath(const std::string& endpoint) {
  const auto scheme = endpoint.find("://");
  // The search starts after "://", so the slash found is the first one behind the host: a path of
  // "/1/" comes back whole, and an endpoint without a path gives "/".
  const auto start = endpoint.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return start == std::string::npos ? "/" : endpoint.substr(start);
}

// The words Parse names the request type by: "classes", "users", "installations".
std::string typeOf(const std::string& path) { return path.substr(0, path.find('/')); }

}  // namespace

json batchBody(const std::vector<BatchRequest>& requests, const std::string& endpoint) {
  const std::string prefix = mountPath(endpoint);
  json list = json::array();
  for (const auto& request : requests) {
    json entry{{"method", request.method}, {"path", prefix + request.path}};
    if (!request.body.is_null()) entry["body"] = request.body;
    list.push_back(std::move(entry));
  }
  return json{{"requests", std::move(list)}};
}

std::vector<ParseResponse> splitBatchAnswer(const ParseResponse& batch,
                                            const std::vector<BatchRequest>& requests) {
  const std::size_t count = requests.size();
  ParseResponse whole = batch;
  const bool listed =
      batch.response && batch.response->is_array() && batch.response->size() == count;
  // Two answers for three requests cannot be matched up, so all three get this error. A batch that
  // had no response keeps its own error.
  if (batch.response && !listed) {
    whole.response.reset();
    whole.error = "The batch answer does not hold one answer per request.";
  }
  std::vector<ParseResponse> answers(count, whole);
  for (std::size_t i = 0; i < count; ++i) answers[i].requestType = typeOf(requests[i].path);
  if (!listed) return answers;
  for (std::size_t i = 0; i < count; ++i) {
    const json& item = (*batch.response)[i];
    ParseResponse& answer = answers[i];
    // Each answer began as a copy of the batch's and still holds the full list, which must not
    // pass for this request's own result.
    answer.response.reset();
    if (const auto success = item.find("success"); success != item.end()) {
      answer.response = *success;
    } else if (const auto error = item.find("error"); error != item.end() && error->is_object()) {
      copyError(*error, answer);
    } else {
      answer.error = "The batch answer holds no answer for this request.";
    }
  }
  return answers;
}

}  // namespace qmv::backend
