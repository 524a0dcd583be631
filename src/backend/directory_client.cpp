/*
 * Fetches directory records with GET requests that carry the API key, and gives each caller the
 * raw outcome in one answer object. Nothing is judged on the way: a failed request arrives through
 * the same callback, and the caller tells it apart with the answer's own tests.
 */
#include "backend/directory_client.h"

#include <algorithm>

#include "backend/percent_encoding.h"
#include "engine/log.h"

namespace qmv::backend {
namespace {

// Searched for as plain, case-sensitive text anywhere in the body, hence both "failed" and
// "Failed". They catch a failure that is reported under a success status.
constexpr std::string_view kFailureMarkers[] = {"404 Not Found", "Error", "Access denied", "failed",
                                                "Failed"};
constexpr int kNotFound = 404;

bool contains(std::string_view text, std::string_view marker) {
  return text.find(marker) != std::string_view::npos;
}

// Percent-encoding cannot keep these in their place: "%2E" is read as ".", and a path step
// "", "." or ".." leads to another resource of the directory.
bool changesThePath(const std::string& name) { return name.empty() || name == "." || name == ".."; }

}  // namespace

bool DirectoryAnswer::failed(std::initializer_list<std::string_view> extraMarkers) const {
  // Only a 2xx answer has its text searched, with the caller's extra markers added to the fixed
  // ones.
  if (networkError || status < 200 || status >= 300) return true;
  const auto found = [this](std::string_view marker) { return contains(text, marker); };
  return std::any_of(std::begin(kFailureMarkers), std::end(kFailureMarkers), found) ||
         std::any_of(extraMarkers.begin(), extraMarkers.end(), found);
}

// Looks only at the first character after white space. An empty text gives false, and so does a
// JSON array, since "[" is not accepted.
bool DirectoryAnswer::isXmlOrJson() const {
  const auto first = text.find_first_not_of(" \t\r\n");
  return first != std::string::npos && (text[first] == '<' || text[first] == '{');
}

DirectoryClient::DirectoryClient(core::DirectorySettings settings, engine::Http& http,
                                 engine::Loop& loop)
    : settings_(std::move(settings)), http_(http), loop_(loop) {
  // The key rides in every request's URL: no log line may show it.
  engine::log::addSecret(settings_.apiKey);
}

void DirectoryClient::requestParentList(DirectoryCallback callback) {
  get("webapi/parents/patientdetails", std::move(callback));
}

void DirectoryClient::requestTherapistByUsername(const std::string& username,
                                                 DirectoryCallback callback) {
  if (changesThePath(username)) {
    loop_.after(0, [callback = std::move(callback)] {
      // Shaped like a directory answer of "not found", so `failed` reports it by its status and
      // callers need no special case.
      callback(DirectoryAnswer{.networkError = false, .status = kNotFound, .text = {}});
    });
    return;
  }
  get("webapi/therapists/username/" + percentEncode(username), std::move(callback));
}

void DirectoryClient::requestTherapistList(DirectoryCallback callback) {
  get("webapi/therapists", std::move(callback));
}

void DirectoryClient::get(const std::string& path, DirectoryCallback callback) {
  engine::HttpRequest request;
  request.method = "GET";
  // The path is appended as it is and starts without a slash, so the configured URL has to end
  // with one.
  request.url = settings_.url + path + "?apiKey=" + percentEncode(settings_.apiKey);
  http_.send(std::move(request), [callback = std::move(callback)](const engine::HttpEvent& event) {
    // Other events of the same request are passed over; the callback hears only the end.
    if (event.kind != engine::HttpEvent::Kind::Ended) return;
    callback(DirectoryAnswer{
        .networkError = event.networkError, .status = event.status, .text = event.body});
  });
}

}  // namespace qmv::backend
