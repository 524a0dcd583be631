#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/http.h"

namespace qmv::backend {

// The one record every backend callback receives. Success is the presence of `response`.
// Upload progress arrives on the same callback with name "parseProgress".
struct ParseResponse {
  std::string name = "parseResponse";
  engine::RequestId requestId = 0;
  std::string requestType;
  std::optional<nlohmann::json> response;
  std::optional<nlohmann::json> results;  // only when results are not kept in `response`
  std::optional<engine::Headers> headers;
  std::optional<long long> code;
  std::optional<std::string> error;
  bool networkError = false;
  std::int64_t networkBytesTransferred = 0;
  int httpStatusCode = 0;
  // Progress records only.
  int status = 0;
  std::int64_t bytesTransferred = 0;

  bool isProgress() const { return name == "parseProgress"; }
  bool ok() const { return response.has_value(); }
  // The query's records, wherever they were handed over; empty on failure. From an answer
  // handed over, they are moved out instead of copied.
  nlohmann::json resultList() const&;
  nlohmann::json resultList() &&;
};

// Each callback is handed its answer to keep, so that it can move what it keeps out of it.
using ParseCallback = std::function<void(ParseResponse&&)>;

// The end of a JSON request: the decoded body is the response unless it carries an error, the
// status is not a success or it is no JSON at all.
ParseResponse readJsonAnswer(const engine::HttpEvent& event);
// A JSON error body's `code` and `error`, where present, into the record.
void copyError(const nlohmann::json& body, ParseResponse& record);
// The end of a download into `path`: the response names the file once it holds the body.
ParseResponse readDownloadAnswer(const engine::HttpEvent& event, const std::string& path);

}  // namespace qmv::backend
