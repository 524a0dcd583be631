#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/http.h"
#include "support/fake_http.h"

namespace qmv::testing {

// A request to the backend as Parse Server reads it, so that tests assert on what the app meant
// rather than on how its URL happened to be encoded.
struct BackendRequest {
  engine::RequestId id = 0;
  std::string method;
  std::string url;   // as sent
  std::string path;  // below the base URL, without the query: "classes/Message/m1"
  // The path's first word: "classes", "installations", "files", "push" (also for a push sent
  // through the backend's push function).
  std::string resource;
  // The class of a request on records: "Message" for classes/Message, "_Installation" for
  // installations, as Parse Server keeps them.
  std::string cls;
  std::string objectId;  // of classes/<cls>/<id> and installations/<id>
  std::string fileName;  // of files/<name>
  // The query string: `where` as JSON, numbers as numbers, any other value as its text.
  nlohmann::json params = nlohmann::json::object();
  nlohmann::json body;  // the JSON body; null when there is none or it is not JSON
  std::string rawBody;  // the bytes as sent, an upload's file

  const nlohmann::json& where() const;  // an empty object when the query has none
  bool isQuery() const { return method == "GET" && !cls.empty() && objectId.empty(); }
};

// Every backend base URL's path ends in "/1/"; a request to any other address (the directory,
// an image download) decodes to nothing.
std::optional<BackendRequest> decodeBackendRequest(const engine::HttpRequest& request);
std::optional<BackendRequest> decodeBackendRequest(const FakeHttp::Sent& sent);
// The backend requests among those sent so far, in the order of sending.
std::vector<BackendRequest> backendRequests(const FakeHttp& http);

// The requests inside a POST batch, as Parse Server routes them, each with the batch's id; none
// for any other request.
std::vector<BackendRequest> batchedRequests(const BackendRequest& batch);

std::string percentDecode(std::string_view text);

}  // namespace qmv::testing
