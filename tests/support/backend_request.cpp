/*
 * Takes apart the URL and body of sent requests so that tests can compare their meaning.
 * decodeBackendRequest finds the part of the path below the base, splitPath sorts it into
 * resource, class, id or file name, and decodeParams types the query's values. backendRequests
 * applies this to all that a fake has recorded, and batchedRequests feeds the entries of a batch
 * through the same decoder under a made-up URL.
 */
#include "support/backend_request.h"

#include "backend/rest_client.h"

namespace qmv::testing {

using nlohmann::json;

namespace {

constexpr std::string_view kBasePathEnd = "/1/";

// A where that is not JSON stays as text, so a test can still see it. For other keys only numbers
// are converted: 10 becomes a number, while true and -createdAt stay text.
json paramValue(const std::string& key, const std::string& text) {
  json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (key == "where") return value.is_discarded() ? json(text) : value;
  return value.is_number() ? value : json(text);
}

json decodeParams(std::string_view query) {
  json params = json::object();
  while (!query.empty()) {
    // Pairs are split before decoding, so an encoded & or = inside a value does not cut it. A
    // repeated key keeps its last value.
    const auto end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    const auto equals = pair.find('=');
    const std::string key = percentDecode(pair.substr(0, equals));
    const std::string text =
        equals == std::string_view::npos ? "" : percentDecode(pair.substr(equals + 1));
    params[key] = paramValue(key, text);
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
  }
  return params;
}

// "classes/<cls>[/<id>]", "installations[/<id>]", "files/<name>", "push" and the like.
void splitPath(BackendRequest& request) {
  const std::string& path = request.path;
  const auto first = path.find('/');
  request.resource = path.substr(0, first);
  const std::string rest = first == std::string::npos ? "" : path.substr(first + 1);
  if (request.resource == "classes") {
    const auto slash = rest.find('/');
    request.cls = rest.substr(0, slash);
    if (slash != std::string::npos) request.objectId = rest.substr(slash + 1);
  } else if (request.resource == "installations") {
    request.cls = "_Installation";
    request.objectId = rest;
  } else if (request.resource == "files") {
    request.fileName = rest;
  } else if (request.resource == backend::RestClient::CLOUD &&
             rest == backend::RestClient::kPushFunction) {
    // A phone without the master key sends its pushes through the backend's push function: to a
    // test both are the same push.
    request.resource = backend::RestClient::PUSH;
  }
}

}  // namespace

const json& BackendRequest::where() const {
  // Static, because the caller gets a reference that must outlive this call.
  static const json none = json::object();
  const auto found = params.find("where");
  return found == params.end() ? none : *found;
}

std::optional<BackendRequest> decodeBackendRequest(const engine::HttpRequest& request) {
  const std::string_view url = request.url;
  const auto scheme = url.find("://");
  // Skipping the three characters of :// keeps its slashes from being taken for the start of the
  // path. Without a scheme the search begins at 0, so batch:/1/classes/Message has its path start
  // right after the colon.
  const auto pathStart = url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
  if (pathStart == std::string_view::npos) return std::nullopt;
  const auto queryStart = url.find('?', pathStart);
  // With no query, queryStart is npos and the length is still huge after the subtraction, so
  // substr runs to the end.
  const std::string_view path = url.substr(pathStart, queryStart - pathStart);
  const auto base = path.find(kBasePathEnd);
  if (base == std::string_view::npos) return std::nullopt;

  BackendRequest decoded;
  decoded.method = request.method;
  decoded.url = request.url;
  decoded.path = percentDecode(path.substr(base + kBasePathEnd.size()));
  splitPath(decoded);
  if (queryStart != std::string_view::npos) {
    decoded.params = decodeParams(url.substr(queryStart + 1));
  }
  decoded.rawBody = request.body;
  if (!request.body.empty()) {
    decoded.body = json::parse(request.body, nullptr, /*allow_exceptions=*/false);
    if (decoded.body.is_discarded()) decoded.body = nullptr;
  }
  return decoded;
}

std::optional<BackendRequest> decodeBackendRequest(const FakeHttp::Sent& sent) {
  auto decoded = decodeBackendRequest(sent.request);
  if (decoded) decoded->id = sent.id;
  return decoded;
}

std::vector<BackendRequest> backendRequests(const FakeHttp& http) {
  std::vector<BackendRequest> requests;
  for (const auto& sent : http.requests()) {
    if (auto decoded = decodeBackendRequest(sent)) requests.push_back(std::move(*decoded));
  }
  return requests;
}

std::vector<BackendRequest> batchedRequests(const BackendRequest& batch) {
  std::vector<BackendRequest> inside;
  if (batch.method != "POST" || batch.path != "batch" || !batch.body.is_object()) return inside;
  // value() returns a copy here, which this reference keeps alive through the loop.
  const json& list = batch.body.value("requests", json::array());
  for (const auto& entry : list) {
    if (!entry.is_object()) continue;
    engine::HttpRequest request;
    request.method = entry.value("method", "");
    request.url = "batch:" + entry.value("path", "");
    if (entry.contains("body")) request.body = entry["body"].dump();
    if (auto decoded = decodeBackendRequest(request)) {
      // The entries went out in one request, so they share its id.
      decoded->id = batch.id;
      inside.push_back(std::move(*decoded));
    }
  }
  return inside;
}

std::string percentDecode(std::string_view text) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A % without two hex digits after it is kept as it is: a%2Fb gives a/b, while 100% and %zz
    // stay unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      decoded.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

}  // namespace qmv::testing
