/*
 * Plays the app's backend in memory, on top of a fake HTTP layer that collects what the app sends.
 * A request is decoded, offered to the test's rules in order and, if none replies, answered from
 * the stored records, files, pushes and directory texts. Batches are unpacked and each inner
 * request takes the same path. Answers can be given in bulk by serve() or singly by answer(),
 * which skips the rules. Requests it does not support fail the running test and still get an error
 * reply.
 */
#include "support/fake_backend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "backend/backend_session.h"
#include "backend/directory_client.h"
#include "backend/directory_text.h"
#include "scenes/menu/sign_in_answers.h"
#include "support/parse_query.h"

namespace qmv::testing {

using nlohmann::json;

namespace {

// Without a loop every record is written at 5 March 2024, 15:07 UTC.
constexpr std::int64_t kFixedTimeMs = 1'709'651'220'000;
constexpr const char* kFilesUrl = "https://files.test/";

// Parse Server's error codes.
constexpr int kObjectNotFound = 101;
constexpr int kInvalidQuery = 102;
constexpr int kInvalidJson = 107;

// Formats milliseconds since 1970 in UTC, whatever the machine's time zone: 1709651220045 becomes
// 2024-03-05T15:07:00.045Z.
std::string isoTime(std::int64_t ms) {
  const std::time_t seconds = ms / 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(ms % 1000));
  return text;
}

// A field set to null or to the Delete operation loses its value, as in Parse Server. The app
// writes no other operation; one stored as a plain value would pass unnoticed, so it is refused.
void write(json& record, const json& fields) {
  for (const auto& [key, value] : fields.items()) {
    if (value.is_null() || (value.is_object() && value.value("__op", json()) == "Delete")) {
      record.erase(key);
    } else if (value.is_object() && value.contains("__op")) {
      throw std::invalid_argument("the fake backend does not apply " + value.dump());
    } else {
      record[key] = value;
    }
  }
}

// The backend's refusal when the directory fails by the app's rules.
FakeBackend::Reply unreadDirectory() {
  return FakeBackend::Reply::error(400, 141, "the directory could not be read");
}

// A missing key and a value that is not a string both read as empty text.
std::string textOf(const json& params, const char* key) {
  return params.is_object() && params.contains(key) && params[key].is_string()
             ? params[key].get<std::string>()
             : std::string();
}

// Builds what a sign-in may learn from the full list. With a wrong password an entry shrinks to
// its username, which still tells the app that the user exists; with the right one it also carries
// its ids and the password. No password at all means the caller has identified the user otherwise:
// ids are given without a check, and the password is left out.
std::string parentListFor(const std::string& list, const std::string& username,
                          const std::optional<std::string>& password) {
  std::string kept = "<parents>";
  for (const auto& entry : scenes::userEntries(list, username)) {
    const std::string name = backend::tagValue(entry, "username").value_or("");
    if (password && backend::tagValue(entry, "password") != *password) {
      kept += "<parent><username>" + name + "</username></parent>";
      continue;
    }
    kept += "<parent><username>" + name + "</username>";
    for (const char* tag : {"pid", "parentid"}) {
      if (const auto value = backend::tagValue(entry, tag)) {
        kept += std::string("<") + tag + ">" + *value + "</" + tag + ">";
      }
    }
    if (password) kept += "<password>" + *password + "</password>";
    kept += "</parent>";
  }
  return kept + "</parents>";
}

// Does for a JSON account record what parentListFor() does for a list, except that a wrong
// password yields an empty object. Text that is no JSON object gives the same, since parsing here
// reports failure without throwing.
std::string accountRecordFor(const std::string& text, const std::optional<std::string>& password) {
  json record = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!record.is_object()) return "{}";
  if (!password) {
    record.erase("password");
  } else if (record.value("password", json()) != *password) {
    return "{}";
  }
  return record.dump();
}

}  // namespace

FakeBackend::Reply FakeBackend::directoryReply(const Directory& directory,
                                               const std::string& function, const json& params) {
  // Uses the app's own test for a failed directory answer, so the fake refuses exactly the texts
  // the app would count as failures, and empty ones too.
  const auto failed = [](const std::string& text) {
    return text.empty() ||
           backend::DirectoryAnswer{false, 200, text}.failed({backend::kSignInFailureMarker});
  };
  std::string text;
  if (function == backend::kDirectoryParentListFunction) {
    if (failed(directory.parentList)) return unreadDirectory();
    std::string username = textOf(params, "username");
    std::optional<std::string> password = textOf(params, "password");
    // A visitor code takes the place of username and password. An unknown code is no error: it
    // gets status 200 with an empty list.
    if (params.is_object() && params.contains("visitorCode")) {
      const auto code = directory.visitorCodes.find(textOf(params, "visitorCode"));
      username = code == directory.visitorCodes.end() ? "" : code->second;
      password.reset();
      if (username.empty())
        return {200, json{{"result", {{"text", "<parents></parents>"}}}}.dump()};
    }
    // The first character decides the format: text that starts with a brace is a single account
    // record, anything else is treated as a tagged list.
    const bool accountRecord = directory.parentList.find('{') == 0;
    text = accountRecord ? accountRecordFor(directory.parentList, password)
                         : parentListFor(directory.parentList, username, password);
  } else if (function == backend::kDirectoryTherapistFunction) {
    const auto found = directory.therapists.find(textOf(params, "username"));
    const std::string record = found == directory.therapists.end() ? "" : found->second;
    // A known therapist with an empty or failed record is a directory failure, whereas an unknown
    // username falls through to the empty answer below.
    if (found != directory.therapists.end() && failed(record)) return unreadDirectory();
    // A record without a passwd tag matches nothing, not even an empty password, because an absent
    // value never equals a string.
    const bool matches =
        !record.empty() && backend::tagValue(record, "passwd") == textOf(params, "password");
    text = matches ? record : "<therapist></therapist>";
  } else if (function == backend::kDirectoryTherapistListFunction) {
    if (directory.therapistList.empty() ||
        backend::DirectoryAnswer{false, 200, directory.therapistList}.failed()) {
      return unreadDirectory();
    }
    text = directory.therapistList;
  } else {
    return {404, json{{"code", 141}, {"error", "Invalid function: \"" + function + "\""}}.dump()};
  }
  return {200, json{{"result", {{"text", text}}}}.dump()};
}

FakeBackend::Reply FakeBackend::Reply::results(const json& records) {
  return {200, json{{"results", records}}.dump()};
}

FakeBackend::Reply FakeBackend::Reply::error(int status, int code, const std::string& message) {
  return {status, json{{"code", code}, {"error", message}}.dump()};
}

FakeBackend::Reply FakeBackend::Reply::networkFailure() { return {0, "", true}; }

// The reply has no content of its own; serve() sees the flag and leaves the request open.
FakeBackend::Reply FakeBackend::Reply::held() { return {0, "", false, true}; }

FakeBackend::FakeBackend(FakeHttp& http, engine::ManualLoop* loop) : http_(http), loop_(loop) {}

// Fills in only what is missing, so a test can fix ids and times itself. Generated ids run
// o000000001, o000000002 and so on, from one counter for all classes. Adding with an id the class
// already has replaces that record.
const json& FakeBackend::add(const std::string& cls, json fields) {
  if (!fields.contains("objectId")) {
    char id[24];
    std::snprintf(id, sizeof id, "o%09d", ++ids_);
    fields["objectId"] = id;
  }
  if (!fields.contains("createdAt")) fields["createdAt"] = now();
  if (!fields.contains("updatedAt")) fields["updatedAt"] = fields["createdAt"];
  json& stored = records(cls)[fields["objectId"].get<std::string>()];
  stored = std::move(fields);
  return stored;
}

// Includes requests already answered. A batch counts as one request here; batched() looks inside.
std::vector<BackendRequest> FakeBackend::sent(const Match& match) const {
  std::vector<BackendRequest> found;
  for (auto& request : backendRequests(http_)) {
    if (match(request)) found.push_back(std::move(request));
  }
  return found;
}

std::vector<BackendRequest> FakeBackend::open(const Match& match) const {
  std::vector<BackendRequest> found;
  for (auto& request : sent(match)) {
    if (http_.isOpen(request.id)) found.push_back(std::move(request));
  }
  return found;
}

std::vector<BackendRequest> FakeBackend::batchedIn(const std::vector<BackendRequest>& batches,
                                                   const Match& match) {
  std::vector<BackendRequest> found;
  for (const auto& batch : batches) {
    for (auto& request : batchedRequests(batch)) {
      if (match(request)) found.push_back(std::move(request));
    }
  }
  return found;
}

std::vector<BackendRequest> FakeBackend::batched(const Match& match) const {
  return batchedIn(sent(Match::batch()), match);
}

std::vector<BackendRequest> FakeBackend::openBatched(const Match& match) const {
  return batchedIn(open(Match::batch()), match);
}

void FakeBackend::serve(const Match& only) {
  // By index: answers send more requests, which this same pass then answers too.
  for (std::size_t i = 0; i < http_.requests().size(); ++i) {
    // A copy, because answering can make the app send more, and the growing list could move its
    // entries.
    const FakeHttp::Sent sent = http_.requests()[i];
    // A held request is passed over in later passes too, so its rule is not asked again; answer()
    // can still complete it.
    if (!http_.isOpen(sent.id) || held_.count(sent.id)) continue;
    const auto request = decodeBackendRequest(sent);
    if (!request || !only(*request)) continue;
    const Reply reply = ruled(*request);
    if (reply.hold) {
      held_.insert(sent.id);
      continue;
    }
    respond(sent.id, reply);
  }
}

// The first rule that returns a reply wins. Requests inside a batch come through here as well, so
// a rule can fail one of them alone.
FakeBackend::Reply FakeBackend::ruled(const BackendRequest& request) {
  for (const auto& rule : rules_) {
    if (auto reply = rule(request)) return *reply;
  }
  return stored(request);
}

// Answers the earliest open match from the stored data, past all rules, which is how a request
// held by a rule gets its real answer later.
bool FakeBackend::answer(const Match& match) {
  const auto found = open(match);
  if (found.empty()) return false;
  respond(found.front().id, stored(found.front()));
  return true;
}

void FakeBackend::answer(engine::RequestId id) {
  for (const auto& sent : http_.requests()) {
    if (sent.id != id) continue;
    const auto request = decodeBackendRequest(sent);
    if (!request) {
      ADD_FAILURE() << "request " << id << " is not the backend's: " << sent.request.url;
      return;
    }
    respond(id, stored(*request));
    return;
  }
  ADD_FAILURE() << "no request " << id << " was sent";
}

void FakeBackend::respond(engine::RequestId id, const Reply& reply) {
  if (reply.networkError) {
    http_.failNetwork(id);
  } else {
    http_.respond(id, reply.status, reply.body);
  }
  // Work the answer made due runs before control returns, so a test can check its effects straight
  // away.
  if (loop_) loop_->runDue();
}

void FakeBackend::intercept(const Match& match, const Reply& reply) {
  // Match and reply are captured by value, since the rule outlives this call. Returning nothing
  // passes the request on to the next rule.
  intercept([match, reply](const BackendRequest& request) -> std::optional<Reply> {
    if (match(request)) return reply;
    return std::nullopt;
  });
}

FakeBackend::Reply FakeBackend::stored(const BackendRequest& request) {
  try {
    // Requests for a class go first; the checks below deal with the remaining endpoints.
    if (!request.cls.empty()) return onRecords(request);
    if (request.resource == "files" && request.method == "POST") return upload(request);
    if (request.path == "batch" && request.method == "POST") return batch(request);
    if (request.resource == "push" && request.method == "POST") {
      // Pushes are only recorded: no phone receives anything from here.
      pushes_.push_back(request.body);
      return {200, R"({"result":true})"};
    }
    const std::string functions = std::string(backend::RestClient::CLOUD) + "/";
    if (request.method == "POST" && request.path.rfind(functions, 0) == 0) {
      const std::string function = request.path.substr(functions.size());
      // The backend's own check of a sign-in is the devserver's to test: here every phone gets
      // in.
      if (function == backend::kSignInFunction) {
        return {200, R"({"result":{"sessionToken":"r:fake-session"}})"};
      }
      return directoryReply(directory, function, request.body);
    }
  } catch (const std::invalid_argument& unknown) {
    ADD_FAILURE() << unknown.what() << " in " << request.method << " " << request.url;
    return Reply::error(400, kInvalidQuery, unknown.what());
  }
  ADD_FAILURE() << "the fake backend does not answer " << request.method << " " << request.path;
  return {404, "Cannot " + request.method + " /" + request.path};
}

FakeBackend::Reply FakeBackend::onRecords(const BackendRequest& request) {
  Records& records = this->records(request.cls);
  if (request.isQuery()) {
    std::vector<json> all;
    for (const auto& [id, record] : records) all.push_back(record);
    return {200, answerQuery(all, request.params).dump()};
  }
  if (request.method == "POST" && request.objectId.empty()) {
    return create(request.cls, request.body);
  }
  // From here on the request needs an existing record, so an unknown id gets 404 before the method
  // is looked at.
  const auto found = records.find(request.objectId);
  if (found == records.end()) return Reply::error(404, kObjectNotFound, "Object not found.");
  if (request.method == "GET") return {200, found->second.dump()};
  if (request.method == "PUT") return update(found->second, request.body);
  if (request.method == "DELETE") {
    records.erase(found);
    return {200, "{}"};
  }
  throw std::invalid_argument("no " + request.method + " on a record");
}

FakeBackend::Reply FakeBackend::create(const std::string& cls, const json& fields) {
  if (!fields.is_object()) return Reply::error(400, kInvalidJson, "invalid JSON");
  json record = json::object();
  // Writing into an empty object drops null and Delete fields, so they are not stored as values.
  write(record, fields);
  // The id is the backend's to give: one sent by the client is discarded, and add() makes a new
  // one.
  record.erase("objectId");
  const json& stored = add(cls, std::move(record));
  return {201, json{{"objectId", stored["objectId"]}, {"createdAt", stored["createdAt"]}}.dump()};
}

FakeBackend::Reply FakeBackend::update(json& record, const json& fields) {
  if (!fields.is_object()) return Reply::error(400, kInvalidJson, "invalid JSON");
  write(record, fields);
  // Set after the fields are written, so it overrides an updatedAt sent by the client.
  record["updatedAt"] = now();
  return {200, json{{"updatedAt", record["updatedAt"]}}.dump()};
}

FakeBackend::Reply FakeBackend::batch(const BackendRequest& request) {
  const auto inside = batchedRequests(request);
  const json list = request.body.is_object() ? request.body.value("requests", json()) : json();
  // Checked before anything is carried out: if some entry could not be decoded the counts differ,
  // and the whole batch is refused with no record changed.
  if (!list.is_array() || inside.size() != list.size()) {
    return Reply::error(400, kInvalidJson, "cannot route batch path");
  }
  json answers = json::array();
  for (const auto& one : inside) {
    // Requests run in order and a failure does not stop or undo the others. If the second of three
    // updates names a missing record, the answers are success, error with code 101, success, under
    // an overall status of 200.
    const Reply reply = ruled(one);
    if (reply.networkError || reply.hold) {
      ADD_FAILURE() << "a request inside a batch is answered with its batch: " << one.method << " "
                    << one.path;
    }
    const json body = json::parse(reply.body, nullptr, /*allow_exceptions=*/false);
    const bool success = reply.status >= 200 && reply.status < 300;
    answers.push_back({{success ? "success" : "error", body}});
  }
  return {200, answers.dump()};
}

FakeBackend::Reply FakeBackend::upload(const BackendRequest& request) {
  // Parse Server puts a unique prefix before the name it was given.
  char prefix[40];
  // The number comes from the count of stored files, so uploading photo.jpg twice gives two names:
  // 31 zeros and a 1, then 31 zeros and a 2, each followed by _photo.jpg. The prefix takes 33
  // characters and fits the buffer.
  std::snprintf(prefix, sizeof prefix, "%032x_", static_cast<unsigned>(files_.size() + 1));
  const std::string name = prefix + request.fileName;
  files_[name] = request.rawBody;
  return {201, json{{"name", name}, {"url", kFilesUrl + name}}.dump()};
}

// With a loop, times follow its clock, so a test that needs records in time order has to advance
// it between writes.
std::string FakeBackend::now() const { return isoTime(loop_ ? loop_->now() : kFixedTimeMs); }

}  // namespace qmv::testing
