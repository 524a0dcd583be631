#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "support/live_backend.h"

namespace qmv::testing {

// One person's requests to the local backend as a phone without the master key sends them: the
// app's application id, REST key and client key, and the person's session once signed in. It
// never holds a master key, so what it is answered is what the backend's rules give that person.
class AccessClient {
 public:
  struct Answer {
    int status = 0;  // 0 when no HTTP answer came
    nlohmann::json body;
    bool ok() const { return status >= 200 && status < 300 && body.is_object(); }
    long long code() const { return body.is_object() ? body.value("code", 0LL) : 0; }
    // The error's text, never anything of a request's credentials.
    std::string error() const;
  };

  explicit AccessClient(LiveBackend& live) : live_(live) {}

  // Signs in through the backend's signIn function with {username, password} or {visitorCode};
  // false (and still no session) when no session was given.
  bool signIn(const nlohmann::json& credential);
  bool hasSession() const { return !session_.empty(); }

  // A request below the backend's base URL ("classes/Message/abc"); `query` goes into the query
  // string, each value percent-encoded (objects and arrays as JSON).
  Answer send(const std::string& method, const std::string& path,
              const nlohmann::json& body = nullptr,
              const nlohmann::json& query = nlohmann::json::object());
  // POST files/<name> with the session, as an upload of the phone's.
  Answer upload(const std::string& name, const std::string& contentType, std::string bytes);
  // A Cloud Code function; its result is the answer's "result".
  Answer call(const std::string& function, const nlohmann::json& params);

 private:
  Answer await(engine::HttpRequest request);
  engine::Headers headers(const std::string& contentType) const;

  LiveBackend& live_;
  std::string session_;
};

}  // namespace qmv::testing
