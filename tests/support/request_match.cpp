/*
 * Builds predicates over backend requests and turns them into text. The factories start from a
 * Match without conditions, which accepts any request, and set just the fields that tell their
 * kind of request apart. The call operator then rejects a request at the first condition it fails,
 * and an unset field rejects nothing.
 */
#include "support/request_match.h"

namespace qmv::testing {

using nlohmann::json;

namespace {

// A null subset sets no condition, while an empty object still demands that `whole` be an object.
// Only the top level is a subset: {"a":{"x":1}} is not held by {"a":{"x":1,"y":2}}, since the
// values under "a" must be equal.
bool holdsSubset(const json& whole, const json& subset) {
  if (subset.is_null()) return true;
  if (!whole.is_object()) return false;
  for (const auto& [key, value] : subset.items()) {
    const auto found = whole.find(key);
    if (found == whole.end() || *found != value) return false;
  }
  return true;
}

}  // namespace

Match Match::any() { return Match(); }

Match Match::writes() {
  Match m;
  m.writesOnly_ = true;
  return m;
}

Match Match::on(std::string cls) {
  Match m;
  m.recordsOnly_ = true;
  m.cls_ = std::move(cls);
  return m;
}

Match Match::query(std::string cls, json where) {
  Match m = on(std::move(cls));
  m.method_ = "GET";
  // Set but empty, so a GET that names one object is no query; left unset, it would match too.
  m.objectId_ = "";
  m.where_ = std::move(where);
  return m;
}

Match Match::create(std::string cls, json body) {
  Match m = on(std::move(cls));
  m.method_ = "POST";
  m.objectId_ = "";
  m.body_ = std::move(body);
  return m;
}

Match Match::update(std::string cls, std::string objectId, json body) {
  Match m = on(std::move(cls));
  m.method_ = "PUT";
  // An empty id leaves the field unset and so accepts an update of any object.
  if (!objectId.empty()) m.objectId_ = std::move(objectId);
  m.body_ = std::move(body);
  return m;
}

Match Match::push(json body) {
  Match m;
  m.method_ = "POST";
  m.resource_ = "push";
  m.body_ = std::move(body);
  return m;
}

Match Match::batch() {
  Match m;
  m.method_ = "POST";
  m.resource_ = "batch";
  return m;
}

Match Match::function(const std::string& name, json body) {
  Match m;
  m.method_ = "POST";
  m.path_ = "functions/" + name;
  m.body_ = std::move(body);
  return m;
}

Match Match::upload() {
  Match m;
  m.method_ = "POST";
  m.resource_ = "files";
  return m;
}

Match Match::params(json subset) const {
  Match m = *this;
  m.params_ = std::move(subset);
  return m;
}

bool Match::operator()(const BackendRequest& request) const {
  if (!method_.empty() && request.method != method_) return false;
  if (writesOnly_ && request.method == "GET") return false;
  if (!resource_.empty() && request.resource != resource_) return false;
  if (!path_.empty() && request.path != path_) return false;
  if (!cls_.empty() && request.cls != cls_) return false;
  if (objectId_ && request.objectId != *objectId_) return false;
  // Needed for on(""), where the class check above is skipped: the request must still name some
  // class.
  if (recordsOnly_ && request.cls.empty()) return false;
  return holdsSubset(request.where(), where_) && holdsSubset(request.body, body_) &&
         holdsSubset(request.params, params_);
}

// For example, update("Message", "a1", {{"read", true}}) reads: PUT on Message/a1 with
// {"read":true}.
std::string Match::describe() const {
  std::string text = method_.empty() ? (writesOnly_ ? "a write" : "any request") : method_;
  if (!resource_.empty()) text += " " + resource_;
  if (!path_.empty()) text += " " + path_;
  if (!cls_.empty()) text += " on " + cls_;
  if (objectId_ && !objectId_->empty()) text += "/" + *objectId_;
  if (!where_.is_null()) text += " where " + where_.dump();
  if (!body_.is_null()) text += " with " + body_.dump();
  if (!params_.is_null()) text += " and " + params_.dump();
  return text;
}

}  // namespace qmv::testing
