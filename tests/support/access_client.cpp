/*
 * Turns asynchronous HTTP into calls that return an answer. send and upload build a request,
 * headers adds the application's keys and any session, and await blocks until the request ends or
 * the wait runs out. signIn goes through call and send like any other function, and the token it
 * stores travels with each later request.
 */
#include "support/access_client.h"

#include <optional>

#include "backend/percent_encoding.h"
#include "engine/log.h"

namespace qmv::testing {

using nlohmann::json;

std::string AccessClient::Answer::error() const {
  if (status == 0) return "no answer";
  // value() throws on anything but an object, and the body is null when the reply was not JSON.
  const std::string text = body.is_object() ? body.value("error", std::string()) : std::string();
  return "HTTP " + std::to_string(status) + ", code " + std::to_string(code()) + ": " + text;
}

bool AccessClient::signIn(const json& credential) {
  const Answer answer = call("signIn", credential);
  const json result = answer.ok() ? answer.body.value("result", json::object()) : json::object();
  const std::string token = result.is_object() ? result.value("sessionToken", "") : "";
  if (token.empty()) return false;
  // The log is given the token before it is stored, so before any request carries it. A failed
  // sign-in returns above and leaves session_ as it was.
  engine::log::addSecret(token);
  session_ = token;
  return true;
}

engine::Headers AccessClient::headers(const std::string& contentType) const {
  const core::BackendSettings& backend = live_.settings.backend;
  engine::Headers headers{{"X-Parse-Application-Id", backend.applicationId},
                          {"X-Parse-REST-API-Key", backend.restApiKey},
                          {"X-Parse-REST-Client-Key", backend.restClientKey},
                          {"Content-Type", contentType}};
  if (!session_.empty()) headers.emplace_back("X-Parse-Session-Token", session_);
  return headers;
}

AccessClient::Answer AccessClient::await(engine::HttpRequest request) {
  std::optional<engine::HttpEvent> ended;
  live_.http().send(std::move(request), [&ended](const engine::HttpEvent& event) {
    if (event.kind == engine::HttpEvent::Kind::Ended) ended = event;
  });
  Answer answer;
  // A timeout or a network error yields the default answer: status 0 and a null body, which ok()
  // rejects.
  if (!live_.waitUntil([&] { return ended.has_value(); }) || ended->networkError) return answer;
  answer.status = ended->status;
  answer.body = json::parse(ended->body, nullptr, /*allow_exceptions=*/false);
  // The status survives a body that is not JSON: a 502 with an HTML page gives status 502, a null
  // body and code() 0.
  if (answer.body.is_discarded()) answer.body = nullptr;
  return answer;
}

AccessClient::Answer AccessClient::send(const std::string& method, const std::string& path,
                                        const json& body, const json& query) {
  engine::HttpRequest request;
  request.method = method;
  request.url = live_.settings.backend.url + path;
  char separator = '?';
  for (const auto& [key, value] : query.items()) {
    // Strings go in without JSON quotes, other values as JSON: a limit of 5 and an order of "text"
    // become ?limit=5&order=text.
    request.url +=
        separator + key + "=" +
        backend::percentEncode(value.is_string() ? value.get<std::string>() : value.dump());
    separator = '&';
  }
  request.headers = headers("application/json");
  // Null means no body at all; an empty object is still sent, as {}.
  if (!body.is_null()) request.body = body.dump();
  return await(std::move(request));
}

AccessClient::Answer AccessClient::upload(const std::string& name, const std::string& contentType,
                                          std::string bytes) {
  engine::HttpRequest request;
  request.method = "POST";
  request.url = live_.settings.backend.url + "files/" + backend::percentEncode(name);
  request.headers = headers(contentType);
  request.body = std::move(bytes);
  return await(std::move(request));
}

AccessClient::Answer AccessClient::call(const std::string& function, const json& params) {
  return send("POST", "functions/" + function, params);
}

}  // namespace qmv::testing
