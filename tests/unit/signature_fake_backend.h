#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/backend_request.h"
#include "support/fake_backend.h"
#include "support/fake_http.h"

namespace qmv::testing {

// The signature's requests on the shared fake backend, told apart by what they do; a test turns
// any answer into a failure through `fault`.
class SignatureBackend {
 public:
  using Reply = FakeBackend::Reply;
  enum class Kind { Upload, Create, Link, Check, Visits, Push, Log, Other };

  explicit SignatureBackend(FakeHttp& http) : backend_(http) {
    backend_.intercept([this](const BackendRequest& request) -> std::optional<Reply> {
      const Kind kind = kindOf(request);
      const int seen = ++seen_[kind];
      if (fault) {
        if (auto reply = fault(kind, seen)) return reply;
      }
      if (kind == Kind::Visits) return Reply::results(visits);
      return std::nullopt;
    });
  }

  static Kind kindOf(const engine::HttpRequest& request) {
    const auto decoded = decodeBackendRequest(request);
    return decoded ? kindOf(*decoded) : Kind::Other;
  }

  // Answers every open request, and those that its answers lead to, until none is left.
  void serve() { backend_.serve(); }

  std::vector<nlohmann::json> bodiesOf(Kind kind) const {
    std::vector<nlohmann::json> bodies;
    for (const auto& request : ofKind(kind)) {
      bodies.push_back(kind == Kind::Upload ? nlohmann::json(request.rawBody) : request.body);
    }
    return bodies;
  }
  std::size_t count(Kind kind) const { return ofKind(kind).size(); }
  std::vector<std::string> urlsOf(Kind kind) const {
    std::vector<std::string> urls;
    for (const auto& request : ofKind(kind)) urls.push_back(request.url);
    return urls;
  }

 private:
  static Kind kindOf(const BackendRequest& request) {
    if (request.resource == "files") return Kind::Upload;
    if (request.resource == "push") return Kind::Push;
    if (request.cls == "Covid19SigLog") return Kind::Log;
    if (request.cls == "BackupVisit") return Kind::Visits;
    if (request.cls == "Covid19Sig") {
      if (request.method == "POST") return Kind::Create;
      if (request.method == "PUT") return Kind::Link;
      return Kind::Check;
    }
    return Kind::Other;
  }
  std::vector<BackendRequest> ofKind(Kind kind) const {
    std::vector<BackendRequest> found = backend_.sent(Match::any());
    std::erase_if(found, [kind](const BackendRequest& request) { return kindOf(request) != kind; });
    return found;
  }

  // Declared before the public fields below, which refer to it.
  FakeBackend backend_;
  std::map<Kind, int> seen_;

 public:
  // With the kind and how many of that kind were sent so far (from 1): a reply, or nothing for
  // the ordinary answer.
  std::function<std::optional<Reply>(Kind kind, int nth)> fault;
  // What the visit query answers.
  nlohmann::json visits = nlohmann::json::array();
  // The stored signature records by id, with their image link once it is set.
  FakeBackend::Records& records = backend_.records("Covid19Sig");
};

}  // namespace qmv::testing
