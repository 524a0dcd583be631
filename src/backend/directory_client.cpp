/*
 * Turns each directory request into a call of a backend function and hands the caller a
 * DirectoryAnswer. The four request methods differ only in function name and parameters; all go
 * through ask(), which converts the reply with directoryAnswer(). Callers then judge the text
 * themselves, with failed() and isXmlOrJson().
 */
#include "backend/directory_client.h"

#include <algorithm>

#include "backend/sign_in_functions.h"
#include "engine/log.h"

namespace qmv::backend {
namespace {

using nlohmann::json;

// Matched as case-sensitive substrings, hence both "failed" and "Failed"; "FAILED" would match
// neither.
constexpr std::string_view kFailureMarkers[] = {"404 Not Found", "Error", "Access denied", "failed",
                                                "Failed"};
constexpr int kOk = 200;

bool contains(std::string_view text, std::string_view marker) {
  return text.find(marker) != std::string_view::npos;
}

// The function's answer {"result": {"text": ...}}; anything else (no answer, the backend's
// refusal, its report that the directory could not be read) reads as a directory that gave none.
DirectoryAnswer directoryAnswer(const ParseResponse& answer) {
  // Points into the reply, so the text is copied out before the function returns.
  const json* text = nullptr;
  if (answer.response && answer.response->is_object()) {
    const auto result = answer.response->find("result");
    if (result != answer.response->end() && result->is_object()) {
      const auto found = result->find("text");
      if (found != result->end() && found->is_string()) text = &*found;
    }
  }
  // An empty string still counts as an answer: only a missing or non-string text ends here.
  if (!text) return DirectoryAnswer{.networkError = true, .status = 0, .text = {}};
  return DirectoryAnswer{.networkError = false, .status = kOk, .text = text->get<std::string>()};
}

}  // namespace

bool DirectoryAnswer::failed(std::initializer_list<std::string_view> extraMarkers) const {
  // Status 299 goes on to the marker search, 300 does not.
  if (networkError || status < 200 || status >= 300) return true;
  const auto found = [this](std::string_view marker) { return contains(text, marker); };
  return std::any_of(std::begin(kFailureMarkers), std::end(kFailureMarkers), found) ||
         std::any_of(extraMarkers.begin(), extraMarkers.end(), found);
}

bool DirectoryAnswer::isXmlOrJson() const {
  // Text that is empty or all white space gives npos, which must be ruled out before indexing. A
  // leading '[' is not accepted.
  const auto first = text.find_first_not_of(" \t\r\n");
  return first != std::string::npos && (text[first] == '<' || text[first] == '{');
}

void DirectoryClient::requestParentList(const std::string& username, const std::string& password,
                                        DirectoryCallback callback) {
  // Registered before the request is made, so the log knows the password first.
  engine::log::addSecret(password);
  ask(kDirectoryParentListFunction, json{{"username", username}, {"password", password}},
      std::move(callback));
}

void DirectoryClient::requestVisitorParentList(const std::string& visitorCode,
                                               DirectoryCallback callback) {
  engine::log::addSecret(visitorCode);
  ask(kDirectoryParentListFunction, json{{"visitorCode", visitorCode}}, std::move(callback));
}

void DirectoryClient::requestTherapist(const std::string& username, const std::string& password,
                                       DirectoryCallback callback) {
  engine::log::addSecret(password);
  ask(kDirectoryTherapistFunction, json{{"username", username}, {"password", password}},
      std::move(callback));
}

void DirectoryClient::requestTherapistList(DirectoryCallback callback) {
  // A default-constructed json would be null, not an empty object.
  ask(kDirectoryTherapistListFunction, json::object(), std::move(callback));
}

void DirectoryClient::ask(const char* function, const json& params, DirectoryCallback callback) {
  // The lambda holds only the callback, not this client. The DirectoryAnswer is a temporary: a
  // callback that needs it later must copy it.
  rest_.run(function, params, [callback = std::move(callback)](const ParseResponse& answer) {
    callback(directoryAnswer(answer));
  });
}

}  // namespace qmv::backend
