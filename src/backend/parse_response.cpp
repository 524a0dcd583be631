#include "backend/parse_response.h"

#include "backend/json_decode.h"

namespace qmv::backend {

namespace {

using nlohmann::json;

ParseResponse transportFacts(const engine::HttpEvent& event) {
  ParseResponse record;
  record.networkError = event.networkError;
  record.networkBytesTransferred = event.bytesTransferred;
  record.httpStatusCode = event.status;
  return record;
}

bool succeeded(const engine::HttpEvent& event) {
  return !event.networkError && event.status >= 200 && event.status < 300;
}

// Parse's error codes are small integers; one beyond long long would convert out of range.
std::optional<long long> codeOf(const json& value) {
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float()) {
    const double code = value.get<double>();
    if (code > -0x1p63 && code < 0x1p63) return static_cast<long long>(code);
  }
  return std::nullopt;
}

std::string textOf(const json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// Where the records of a query's answer are, or null when it has none.
template <typename Answer>
auto resultsOf(Answer& answer) -> decltype(&*answer.results) {
  if (answer.results && answer.results->is_array()) return &*answer.results;
  if (answer.response && answer.response->is_object()) {
    auto it = answer.response->find("results");
    if (it != answer.response->end() && it->is_array()) return &*it;
  }
  return nullptr;
}

}  // namespace

void copyError(const json& body, ParseResponse& record) {
  if (!body.is_object()) return;
  if (auto code = body.find("code"); code != body.end()) record.code = codeOf(*code);
  if (auto error = body.find("error"); error != body.end()) record.error = textOf(*error);
}

json ParseResponse::resultList() const& {
  const json* list = resultsOf(*this);
  return list ? *list : json::array();
}

json ParseResponse::resultList() && {
  json* list = resultsOf(*this);
  return list ? std::move(*list) : json::array();
}

ParseResponse readJsonAnswer(const engine::HttpEvent& event) {
  ParseResponse record = transportFacts(event);
  if (event.networkError) return record;
  json body = decodeJson(event.body);
  copyError(body, record);
  // Parse Server reports unexpected failures as {"code": 1, "message": ...} without `error`.
  if (auto message = body.find("message");
      !succeeded(event) && !record.error && message != body.end()) {
    record.error = textOf(*message);
  }
  const bool structured = body.is_object() || body.is_array();
  if (succeeded(event) && !record.error && structured) record.response = std::move(body);
  return record;
}

ParseResponse readDownloadAnswer(const engine::HttpEvent& event, const std::string& path) {
  ParseResponse record = transportFacts(event);
  // The transport writes the file only for a success, and fails the request when it cannot.
  if (succeeded(event)) record.response = json{{"path", path}};
  return record;
}

}  // namespace qmv::backend
