#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_http.h"

namespace qmv::testing {

// A backend for the signature's requests over FakeHttp: it stores files, records and links as a
// Parse Server would, and a test turns any answer into a failure through `fault`.
class SignatureBackend {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    bool networkError = false;
  };
  enum class Kind { Upload, Create, Link, Check, Visits, Push, Log, Other };

  explicit SignatureBackend(FakeHttp& http) : http_(http) {}

  static Kind kindOf(const engine::HttpRequest& request) {
    const std::string& url = request.url;
    const auto has = [&](const char* part) { return url.find(part) != std::string::npos; };
    if (has("/files/")) return Kind::Upload;
    if (has("/push")) return Kind::Push;
    if (has("/classes/Covid19SigLog")) return Kind::Log;
    if (has("/classes/BackupVisit")) return Kind::Visits;
    if (has("/classes/Covid19Sig")) {
      if (request.method == "POST") return Kind::Create;
      if (request.method == "PUT") return Kind::Link;
      return Kind::Check;
    }
    return Kind::Other;
  }

  // Answers every open request, and those that its answers lead to, until none is left.
  void serve() {
    while (served_ < http_.requests().size()) {
      const FakeHttp::Sent sent = http_.requests()[served_++];
      const Kind kind = kindOf(sent.request);
      const int seen = ++seen_[static_cast<int>(kind)];
      std::optional<Reply> reply = fault ? fault(kind, seen) : std::nullopt;
      if (!reply) reply = answer(kind, sent.request);
      if (reply->networkError) {
        http_.failNetwork(sent.id);
      } else {
        http_.respond(sent.id, reply->status, reply->body);
      }
    }
  }

  std::vector<nlohmann::json> bodiesOf(Kind kind) const {
    std::vector<nlohmann::json> bodies;
    for (const auto& sent : http_.requests()) {
      if (kindOf(sent.request) != kind) continue;
      bodies.push_back(kind == Kind::Upload
                           ? nlohmann::json(sent.request.body)
                           : nlohmann::json::parse(sent.request.body, nullptr, false));
    }
    return bodies;
  }
  std::size_t count(Kind kind) const { return bodiesOf(kind).size(); }
  std::vector<std::string> urlsOf(Kind kind) const {
    std::vector<std::string> urls;
    for (const auto& sent : http_.requests()) {
      if (kindOf(sent.request) == kind) urls.push_back(sent.request.url);
    }
    return urls;
  }

  // With the kind and how many of that kind were sent so far (from 1): a reply, or nothing for
  // the ordinary answer.
  std::function<std::optional<Reply>(Kind kind, int nth)> fault;
  // What the visit query answers.
  nlohmann::json visits = nlohmann::json::array();
  // Stored records by id, with their image link once it is set.
  std::map<std::string, nlohmann::json> records;

 private:
  Reply answer(Kind kind, const engine::HttpRequest& request) {
    using nlohmann::json;
    switch (kind) {
      case Kind::Upload: {
        const std::string name = "tfss-" + std::to_string(++files_) + "_saveBtn.png";
        return {201, json{{"name", name}, {"url", "https://files.test/" + name}}.dump()};
      }
      case Kind::Create:
      case Kind::Log: {
        // Ids end in a letter, so one never reads as the start of another in a query.
        const std::string id = "r" + std::to_string(++ids_) + "z";
        if (kind == Kind::Create) records[id] = json::parse(request.body);
        return {201, json{{"objectId", id}, {"createdAt", "2024-03-05T15:07:00.000Z"}}.dump()};
      }
      case Kind::Link: {
        const std::string id = request.url.substr(request.url.rfind('/') + 1);
        records[id].update(json::parse(request.body));
        return {200, R"({"updatedAt":"2024-03-05T15:07:01.000Z"})"};
      }
      case Kind::Check: {
        json results = json::array();
        for (const auto& [id, record] : records) {
          if (request.url.find(id) == std::string::npos) continue;
          json found = record;
          found["objectId"] = id;
          results.push_back(found);
        }
        return {200, json{{"results", results}}.dump()};
      }
      case Kind::Visits:
        return {200, json{{"results", visits}}.dump()};
      case Kind::Push:
        return {200, R"({"result":true})"};
      case Kind::Other:
        break;
    }
    return {404, R"({"code":119,"error":"unknown"})"};
  }

  FakeHttp& http_;
  std::size_t served_ = 0;
  std::map<int, int> seen_;
  int files_ = 0;
  int ids_ = 0;
};

}  // namespace qmv::testing
