#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "support/backend_request.h"

namespace qmv::testing {

// Which backend requests a test means, by what they do. An empty class matches every class.
// `where`, `body` and `params` compare key by key: each key given must hold the same value in the
// decoded request, which may hold more keys.
class Match {
 public:
  static Match any();
  static Match writes();             // every request that is no GET
  static Match on(std::string cls);  // any request on the class's records
  static Match query(std::string cls, nlohmann::json where = nullptr);
  static Match create(std::string cls, nlohmann::json body = nullptr);
  static Match update(std::string cls = "", std::string objectId = "",
                      nlohmann::json body = nullptr);
  static Match push(nlohmann::json body = nullptr);
  static Match upload();
  static Match batch();  // its requests: batchedRequests (backend_request.h)
  // A call of the backend's function of that name (the push function reads as a push).
  static Match function(const std::string& name, nlohmann::json body = nullptr);

  Match params(nlohmann::json subset) const;

  bool operator()(const BackendRequest& request) const;
  std::string describe() const;

 private:
  Match() = default;

  std::string method_;  // empty: any
  bool writesOnly_ = false;
  std::string resource_;
  std::string path_;          // empty: any
  bool recordsOnly_ = false;  // a request on a class's records
  std::string cls_;
  std::optional<std::string> objectId_;  // nothing: any; empty: none, as on a query
  nlohmann::json where_;
  nlohmann::json body_;
  nlohmann::json params_;
};

}  // namespace qmv::testing
