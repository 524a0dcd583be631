/*
 * Turns calls about objects, users, files and cloud functions into HTTP requests, and what comes
 * back into `ParseResponse` records. Most public methods only choose path, method and request type
 * for `sendRequest` or `sendQuery`; both end in `send`, which queues the request or holds it while
 * a session is awaited. On the way back `heard` shapes and logs each attempt's record, then
 * `finish` keeps a login's token and `deliver` calls the callback or, without one, the dispatch
 * listeners. Headers are built when a request is made, so `init` has to supply the keys before the
 * first one.
 */
#include "backend/rest_client.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <regex>

#include "backend/percent_encoding.h"
#include "backend/sign_in_functions.h"
#include "engine/files.h"
#include "engine/log.h"

namespace qmv::backend {
namespace {

// Errors for calls that end before any request is made; `failAtOnce` logs them and answers with
// them.
const char* const kNeedSession = "User must be logged in first, sessionToken cannot be nil.";
const char* const kNeedFilename = "A filename is required in the meta table";
const char* const kNeedMasterKey = "Parse Master Key is required to delete a file.";

// Text goes in bare, since `dump` would wrap it in quotes; other values use their JSON form, such
// as 10 or true.
std::string queryValueText(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

// A whole run of whitespace becomes one `%20`: "a", two spaces and "b" give "a%20b". The cast is
// needed because `isspace` is undefined for negative values, which bytes of non-ASCII text can
// have as plain `char`.
std::string collapseWhitespace(const std::string& url) {
  std::string out;
  out.reserve(url.size());
  bool inRun = false;
  for (const char c : url) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!inRun) out += "%20";
      inRun = true;
    } else {
      out.push_back(c);
      inRun = false;
    }
  }
  return out;
}

std::string classPath(const std::string& cls) {
  return std::string(RestClient::OBJECT) + "/" + cls;
}

// Ids come from answers and stored profiles: encoded, a damaged one cannot reach another path.
std::string objectPath(const std::string& cls, const std::string& id) {
  return classPath(cls) + "/" + percentEncode(id);
}

// Takes whatever came back, since a function's `result` may be a plain value: anything but an
// object with a text token is passed over.
void keepSessionTokenSecret(const json& answer) {
  if (!answer.is_object()) return;
  if (const auto token = answer.find("sessionToken"); token != answer.end() && token->is_string()) {
    engine::log::addSecret(token->get<std::string>());
  }
}

constexpr const char* kSessionHeader = "X-Parse-Session-Token";

// Drops any session header first, so that the request ends up with at most one; an empty token
// leaves it with none.
void putSession(engine::HttpRequest& request, const std::string& token) {
  auto& headers = request.headers;
  headers.erase(std::remove_if(headers.begin(), headers.end(),
                               [](const auto& header) { return header.first == kSessionHeader; }),
                headers.end());
  if (!token.empty()) headers.emplace_back(kSessionHeader, token);
}

// Parse's form for a reference to another record: only class and id are sent, not the record's
// fields.
json pointer(const std::string& cls, const std::string& id) {
  return json{{"__type", "Pointer"}, {"className", cls}, {"objectId", id}};
}

}  // namespace

// The queue's handler captures `this`, so the client has to stay at one address for as long as the
// queue can finish calls.
RestClient::RestClient(const core::BackendSettings& settings, engine::Http& http,
                       engine::Loop& loop, std::filesystem::path temporaryDir)
    : settings_(settings),
      loop_(loop),
      temporaryDir_(std::move(temporaryDir)),
      endpoint_(settings.url),
      queue_(http, loop, [this](ParseResponse&& record, const ParseCallback& cb) {
        finish(std::move(record), cb);
      }) {}

// A key that is missing or not text becomes empty. For the master key that is a working state: its
// header is left out and `sendPush` goes through a cloud function.
void RestClient::init(const json& keys) {
  auto field = [&](const char* name) {
    const auto it = keys.find(name);
    return it != keys.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  appId_ = field("appId");
  apiKey_ = field("apiKey");
  masterKey_ = field("masterKey");
  for (const auto* key : {&appId_, &apiKey_, &masterKey_}) engine::log::addSecret(*key);
}

// ---- objects ----

engine::RequestId RestClient::createObject(const std::string& cls, const json& fields,
                                           ParseCallback cb, const RequestOptions& options) {
  // The request type is not sent; it comes back in the record, and `finish` recognises a login by
  // it. The empty text means that this call brings no master key of its own.
  return sendRequest(classPath(cls), fields, OBJECT, POST, std::move(cb), "", options);
}

engine::RequestId RestClient::getObject(const std::string& cls, const std::string& id,
                                        ParseCallback cb, const RequestOptions& options) {
  // A null JSON makes `sendRequest` leave the body out, where an empty object would send `{}`.
  return sendRequest(objectPath(cls, id), json(), OBJECT, GET, std::move(cb), "", options);
}

engine::RequestId RestClient::updateObject(const std::string& cls, const std::string& id,
                                           const json& fields, ParseCallback cb,
                                           const RequestOptions& options) {
  return sendRequest(objectPath(cls, id), fields, OBJECT, PUT, std::move(cb), "", options);
}

engine::RequestId RestClient::deleteObject(const std::string& cls, const std::string& id,
                                           ParseCallback cb, const RequestOptions& options) {
  return sendRequest(objectPath(cls, id), json(), OBJECT, DELETE, std::move(cb), "", options);
}

engine::RequestId RestClient::getObjects(const std::string& cls, const json& query,
                                         ParseCallback cb, const RequestOptions& options) {
  // Installations have an endpoint of their own instead of a place under the classes path.
  const std::string uri = cls == "Installation" ? INSTALLATION : classPath(cls);
  return sendQuery(uri, query, OBJECT, std::move(cb), options);
}

engine::RequestId RestClient::updateOwner(const std::string& ownerKind, const std::string& ownerId,
                                          const json& fields, ParseCallback cb,
                                          const RequestOptions& options) {
  // Users do not live under the classes path either, and `updateUser` demands a session. Linking
  // or unlinking a field of a user while signed out therefore fails at once, while for another
  // owner the request is sent.
  if (ownerKind == USER) return updateUser(ownerId, fields, std::move(cb), options);
  return updateObject(ownerKind, ownerId, fields, std::move(cb), options);
}

engine::RequestId RestClient::linkObject(const std::string& ownerKind, const std::string& ownerId,
                                         const std::string& field, const std::string& linkClass,
                                         const std::string& linkId, ParseCallback cb,
                                         const RequestOptions& options) {
  return updateOwner(ownerKind, ownerId, json{{field, pointer(linkClass, linkId)}}, std::move(cb),
                     options);
}

engine::RequestId RestClient::unlinkObject(const std::string& ownerKind, const std::string& ownerId,
                                           const std::string& field, ParseCallback cb,
                                           const RequestOptions& options) {
  // Only the owner's field is set to null; no request is made for the linked object.
  return updateOwner(ownerKind, ownerId, json{{field, nullptr}}, std::move(cb), options);
}

// Adding and removing differ only in `op`. The field's value is an operation, such as `{"__op":
// "AddRelation", "objects": [...]}`, so the backend changes the relation's members and does not
// store the list as a plain value.
engine::RequestId RestClient::relationOp(const char* op, const std::string& cls,
                                         const std::string& id, const std::string& field,
                                         const json& objects, ParseCallback cb,
                                         const RequestOptions& options) {
  json pointers = json::array();
  for (const auto& object : objects) {
    // Only class and id are taken over, whatever else the object carries. A missing one becomes
    // empty text, but one that is not text makes `value` throw before anything is sent.
    pointers.push_back(pointer(object.value("className", ""), object.value("objectId", "")));
  }
  const std::string uri =
      cls == USER ? std::string(USER) + "/" + percentEncode(id) : objectPath(cls, id);
  return sendRequest(uri, json{{field, {{"__op", op}, {"objects", pointers}}}}, OBJECT, PUT,
                     std::move(cb), "", options);
}

engine::RequestId RestClient::createRelation(const std::string& cls, const std::string& id,
                                             const std::string& field, const json& objects,
                                             ParseCallback cb, const RequestOptions& options) {
  return relationOp("AddRelation", cls, id, field, objects, std::move(cb), options);
}

engine::RequestId RestClient::removeRelation(const std::string& cls, const std::string& id,
                                             const std::string& field, const json& objects,
                                             ParseCallback cb, const RequestOptions& options) {
  return relationOp("RemoveRelation", cls, id, field, objects, std::move(cb), options);
}

// Cuts the requests into parts of at most `kMaxBatchRequests`, each an HTTP request with its own
// id. With a limit of 3, seven requests would go as 3, 3 and 1 and return three ids. An empty list
// sends nothing and returns none.
std::vector<engine::RequestId> RestClient::batch(std::vector<BatchRequest> requests,
                                                 const RequestOptions& options) {
  std::vector<engine::RequestId> ids;
  for (std::size_t start = 0; start < requests.size(); start += kMaxBatchRequests) {
    const auto first = requests.begin() + static_cast<std::ptrdiff_t>(start);
    const auto last = requests.begin() + static_cast<std::ptrdiff_t>(
                                             std::min(requests.size(), start + kMaxBatchRequests));
    std::vector<BatchRequest> part(std::make_move_iterator(first), std::make_move_iterator(last));
    // Built as a statement of its own, because the callback below takes `part` over by move and
    // the order in which arguments are evaluated is not fixed.
    const json body = batchBody(part, endpoint_);
    // The options hold for the part as a whole: a retry sends all its requests again.
    ids.push_back(sendRequest(
        "batch", body, OBJECT, POST,
        [this, part = std::move(part)](const ParseResponse& answer) {
          // The split answers are matched to the requests by position. A request without a
          // callback goes to the dispatch listeners through `deliver`, as a single call does.
          auto answers = splitBatchAnswer(answer, part);
          // Each request's callback is guarded alone: one that throws leaves the others their
          // answers.
          for (std::size_t i = 0; i < part.size(); ++i) {
            loop_.guard([&] { deliver(std::move(answers[i]), part[i].callback); });
          }
        },
        "", options));
  }
  return ids;
}

BatchRequest RestClient::batchedCreate(const std::string& cls, const json& fields,
                                       ParseCallback cb) {
  // Nothing is sent yet: this only describes the creation for `batch`. The path is relative, and
  // `batch` passes the endpoint along when it builds the body.
  return {POST, classPath(cls), fields, std::move(cb)};
}

BatchRequest RestClient::batchedUpdate(const std::string& cls, const std::string& id,
                                       const json& fields, ParseCallback cb) {
  return {PUT, objectPath(cls, id), fields, std::move(cb)};
}

// ---- users ----

engine::RequestId RestClient::createUser(const json& fields, ParseCallback cb,
                                         const RequestOptions& options) {
  // The body holds the password as plain text, so the log learns of it before the request is made.
  // `contains` has to come first, as `[]` on a const JSON must not be used with a missing key.
  if (fields.contains("password") && fields["password"].is_string()) {
    engine::log::addSecret(fields["password"].get<std::string>());
  }
  return sendRequest(USER, fields, USER, POST, std::move(cb), "", options);
}

engine::RequestId RestClient::getUser(const std::string& id, ParseCallback cb,
                                      const RequestOptions& options) {
  return sendRequest(std::string(USER) + "/" + percentEncode(id), json(), USER, GET, std::move(cb),
                     "", options);
}

engine::RequestId RestClient::getUsers(const json& query, ParseCallback cb,
                                       const RequestOptions& options) {
  return sendQuery(USER, query, OBJECT, std::move(cb), options);
}

engine::RequestId RestClient::loginUser(const json& fields, ParseCallback cb,
                                        const RequestOptions& options) {
  if (fields.contains("password") && fields["password"].is_string()) {
    engine::log::addSecret(fields["password"].get<std::string>());
  }
  // With `authData` the login is a POST to the users path and its type is `USER`, so `finish`
  // leaves the session token alone. A password login is a GET with its fields in the query, and
  // its `LOGIN` type makes `finish` keep the token.
  if (fields.contains("authData"))
    return sendRequest(USER, fields, USER, POST, std::move(cb), "", options);
  return sendQuery(LOGIN, fields, LOGIN, std::move(cb), options);
}

engine::RequestId RestClient::updateUser(const std::string& id, const json& fields,
                                         ParseCallback cb, const RequestOptions& options) {
  // Looks at the token held now. While a session is awaited the token is empty, so this call fails
  // at once instead of being held.
  if (sessionToken_.empty()) return failAtOnce(kNeedSession, USER, std::move(cb));
  return sendRequest(std::string(USER) + "/" + percentEncode(id), fields, USER, PUT, std::move(cb),
                     "", options);
}

engine::RequestId RestClient::getMe(ParseCallback cb, const RequestOptions& options) {
  if (sessionToken_.empty()) return failAtOnce(kNeedSession, USER, std::move(cb));
  // The session header tells the backend which user is meant, so no id is needed.
  return sendRequest(std::string(USER) + "/me", json(), USER, GET, std::move(cb), "", options);
}

engine::RequestId RestClient::logoutUser(ParseCallback cb, const RequestOptions& options) {
  if (sessionToken_.empty()) return failAtOnce(kNeedSession, LOGOUT, std::move(cb));
  // The empty object sends `{}` as body. The token kept here is not changed by this call.
  return sendRequest(LOGOUT, json::object(), LOGOUT, POST, std::move(cb), "", options);
}

engine::RequestId RestClient::deleteUser(const std::string& id, ParseCallback cb,
                                         const RequestOptions& options) {
  if (sessionToken_.empty()) return failAtOnce(kNeedSession, USER, std::move(cb));
  return sendRequest(std::string(USER) + "/" + percentEncode(id), json(), USER, DELETE,
                     std::move(cb), "", options);
}

engine::RequestId RestClient::requestPassword(const std::string& email, ParseCallback cb,
                                              const RequestOptions& options) {
  return sendRequest("requestPasswordReset", json{{"email", email}}, USER, POST, std::move(cb), "",
                     options);
}

// ---- installations, push, roles, analytics, cloud ----

engine::RequestId RestClient::createInstallation(const json& fields, ParseCallback cb,
                                                 const RequestOptions& options) {
  return sendRequest(INSTALLATION, fields, INSTALLATION, POST, std::move(cb), "", options);
}

engine::RequestId RestClient::updateInstallation(const std::string& id, const json& fields,
                                                 ParseCallback cb, const RequestOptions& options) {
  return sendRequest(std::string(INSTALLATION) + "/" + percentEncode(id), fields, INSTALLATION, PUT,
                     std::move(cb), "", options);
}

engine::RequestId RestClient::getInstallation(const std::string& id, ParseCallback cb,
                                              const RequestOptions& options) {
  return sendRequest(std::string(INSTALLATION) + "/" + percentEncode(id), json(), INSTALLATION, GET,
                     std::move(cb), "", options);
}

engine::RequestId RestClient::sendPush(const json& body, ParseCallback cb,
                                       const RequestOptions& options) {
  // Without the master key the backend's push endpoint refuses a phone; its push function takes
  // the same body and checks it against the signed-in sender's session instead.
  if (masterKey_.empty()) return run(kPushFunction, body, std::move(cb), options);
  return sendRequest(PUSH, body, PUSH, POST, std::move(cb), "", options);
}

engine::RequestId RestClient::createRole(const json& fields, ParseCallback cb,
                                         const RequestOptions& options) {
  return sendRequest(ROLE, fields, ROLE, POST, std::move(cb), "", options);
}

engine::RequestId RestClient::getRole(const std::string& id, ParseCallback cb,
                                      const RequestOptions& options) {
  return sendRequest(std::string(ROLE) + "/" + percentEncode(id), json(), ROLE, GET, std::move(cb),
                     "", options);
}

engine::RequestId RestClient::appOpened(ParseCallback cb, const RequestOptions& options) {
  return sendRequest(std::string(ANALYTICS) + "/AppOpened", json{{"at", ""}}, ANALYTICS, POST,
                     std::move(cb), "", options);
}

engine::RequestId RestClient::logEvent(const std::string& type, const json& dimensions,
                                       ParseCallback cb, const RequestOptions& options) {
  // Anything but an object, null included, is sent as empty dimensions.
  const json dims = dimensions.is_object() ? dimensions : json::object();
  return sendRequest(std::string(ANALYTICS) + "/" + type, json{{"dimensions", dims}}, ANALYTICS,
                     POST, std::move(cb), "", options);
}

engine::RequestId RestClient::run(const std::string& function, const json& params, ParseCallback cb,
                                  const RequestOptions& options) {
  // Null parameters still give a body, one field with an empty name; passed on as null they would
  // leave the request without one. An empty object is sent as it is.
  const json body = params.is_null() ? json{{"", ""}} : params;
  return sendRequest(std::string(CLOUD) + "/" + function, body, CLOUD, POST, std::move(cb), "",
                     options);
}

// ---- files ----

engine::RequestId RestClient::uploadFile(const json& meta, ParseCallback cb,
                                         const RequestOptions& options) {
  const auto filename = meta.find("filename");
  // Tested from left to right, so the text is read only once it is known to be there and to be
  // text.
  if (filename == meta.end() || !filename->is_string() || filename->get<std::string>().empty()) {
    return failAtOnce(kNeedFilename, FILE, std::move(cb));
  }
  const std::string path = filename->get<std::string>();
  const auto baseDir = meta.find("baseDir");
  // `baseDir` takes the place of the temporary directory. An absolute `filename` overrides both,
  // since joining a folder with an absolute path yields that path.
  const std::filesystem::path folder = baseDir != meta.end() && baseDir->is_string()
                                           ? std::filesystem::path(baseDir->get<std::string>())
                                           : temporaryDir_;
  auto bytes = engine::readFile(folder / path);
  // An unreadable file is reported through the callback like a failed request, so callers have one
  // place to handle both.
  if (!bytes) return failAtOnce("The file to upload cannot be read: " + path, FILE, std::move(cb));
  return uploadBytes(path, std::move(*bytes), std::move(cb), options);
}

engine::RequestId RestClient::uploadBytes(const std::string& fileName, std::string bytes,
                                          ParseCallback cb, const RequestOptions& options) {
  if (fileName.empty())
    return failAtOnce("A file name is required to upload.", FILE, std::move(cb));
  // The backend stores files flat: folders in the name are dropped.
  static const std::regex kFolderPrefix("[A-Za-z0-9]+/");
  // Each matching folder is removed, not just the first: "photos/2024/a.jpg" becomes "a.jpg".
  const std::string name = std::regex_replace(fileName, kFolderPrefix, "");
  engine::HttpRequest request;
  request.method = POST;
  request.url = getEndpoint(std::string(FILE) + "/" + name);
  request.headers = newFileParams(getMimeType(name));
  request.body = std::move(bytes);
  // The callback may then run several times with records named `parseProgress` before the final
  // one, and has to tell them apart by that name.
  request.reportProgress = true;
  return send(std::move(request), FILE, std::move(cb), options);
}

engine::RequestId RestClient::linkFile(const std::string& ownerKind, const std::string& ownerId,
                                       const std::string& field, const std::string& fileName,
                                       const std::string& fileUrl, ParseCallback cb,
                                       const RequestOptions& options) {
  // Parse's form for a reference to a stored file. No bytes are sent here, so the file has to be
  // uploaded before it is linked.
  const json file{{"name", fileName}, {"url", fileUrl}, {"__type", "File"}};
  return updateOwner(ownerKind, ownerId, json{{field, file}}, std::move(cb), options);
}

engine::RequestId RestClient::unlinkFile(const std::string& ownerKind, const std::string& ownerId,
                                         const std::string& field, ParseCallback cb,
                                         const RequestOptions& options) {
  // Clears the owner's field only; the stored file stays until `deleteFile` is called for it.
  return updateOwner(ownerKind, ownerId, json{{field, nullptr}}, std::move(cb), options);
}

engine::RequestId RestClient::deleteFile(const std::string& fileName, const std::string& masterKey,
                                         ParseCallback cb, const RequestOptions& options) {
  // The key has to come with the call; one kept by `init` is not used in its place.
  if (masterKey.empty()) return failAtOnce(kNeedMasterKey, FILE, std::move(cb));
  return sendRequest(std::string(FILE) + "/" + fileName, json(), FILE, DELETE, std::move(cb),
                     masterKey, options);
}

engine::RequestId RestClient::download(const std::string& url, const std::filesystem::path& path,
                                       ParseCallback cb, const RequestOptions& options) {
  // The address comes from a record: only a web address is fetched, never a local file.
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    return failAtOnce("Only a web address can be downloaded.", "", std::move(cb));
  }
  engine::HttpRequest request;
  request.url = url;
  request.downloadPath = path.string();
  // Goes to the queue directly and not through `send`: the request carries none of the backend's
  // keys or session headers, and a session wait does not hold it back.
  return queue_.send(std::move(request), "", std::move(cb), options,
                     [this, file = path.string()](const engine::HttpEvent& event) {
                       return heard(readDownloadAnswer(event, file), event);
                     });
}

// ---- session and utilities ----

std::string RestClient::setSessionToken(std::string token) {
  // The token has to be in place before the wait ends, because the held requests get it as they
  // are released. An empty token releases them too, without a session header.
  sessionToken_ = std::move(token);
  engine::log::addSecret(sessionToken_);
  endSessionWait();
  return sessionToken_;
}

// From here on requests are held until a token is set or `boundMs` has passed, whichever comes
// first. Calling it again starts the time anew and leaves the held requests waiting. Requests
// already sent are not affected.
void RestClient::awaitSession(std::int64_t boundMs) {
  sessionToken_.clear();
  if (sessionWait_) loop_.cancel(*sessionWait_);
  sessionWait_ = loop_.after(boundMs, lifetime_.bind([this] {
    // This timer has just fired; forgetting it first keeps `endSessionWait` from cancelling a
    // timer that is done.
    sessionWait_.reset();
    endSessionWait();
  }));
}

void RestClient::endSessionWait() {
  if (sessionWait_) loop_.cancel(*sessionWait_);
  // Cleared before the release, since `send` goes by `sessionWait_`: a request made while the
  // others go out is then sent and not held.
  sessionWait_.reset();
  releaseWaitingRequests();
}

void RestClient::releaseWaitingRequests() {
  // The held requests were built while no token was known. Only their session header is renewed;
  // the other headers stay as they were built.
  queue_.release([this](engine::HttpRequest& request) { putSession(request, sessionToken_); });
}

// A sign-in function must go out during the wait, because its answer can bring the very token the
// others wait for. The address has to begin with the functions path; what follows is taken as the
// function's name, so a request to another path does not pass.
bool RestClient::passesSessionWait(const engine::HttpRequest& request) const {
  const std::string functions = getEndpoint(std::string(CLOUD) + "/");
  return request.url.rfind(functions, 0) == 0 &&
         isSignInFunction(std::string_view(request.url).substr(functions.size()));
}

void RestClient::cancelRequest(engine::RequestId id) { queue_.cancel(id); }

std::optional<std::string> RestClient::getMimeType(const std::string& fileName) {
  std::string lower = fileName;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static const std::pair<const char*, const char*> kTypes[] = {
      {".txt", TEXT}, {".jpg", JPG}, {".jpeg", JPG}, {".png", PNG},
      {".mov", MOV},  {".mp4", MP4}, {".m4v", M4V}};
  for (const auto& [suffix, type] : kTypes) {
    // The suffix may stand anywhere in the name and the table's order decides: "a.txt.png" counts
    // as text. Without a match there is no type, and an upload goes without the header.
    if (lower.find(suffix) != std::string::npos) return type;
  }
  return std::nullopt;
}

std::string RestClient::timestampToISODate(std::optional<std::int64_t> seconds) const {
  using namespace std::chrono;
  // Given seconds count from 1970 in UTC; without them the loop's milliseconds are divided down.
  const std::int64_t s = seconds ? *seconds : loop_.now() / 1000;
  const sys_seconds time{std::chrono::seconds(s)};
  // `floor` goes to the earlier day even before 1970, which keeps the clock part from turning
  // negative: 86461 gives "1970-01-02T00:01:01Z" and -1 gives "1969-12-31T23:59:59Z".
  const auto day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

// ---- lower layer ----

engine::Headers RestClient::newRequestParams(const std::string& masterKey) const {
  engine::Headers headers{{"X-Parse-Application-Id", appId_}, {"X-Parse-REST-API-Key", apiKey_}};
  // A key given for this call wins over the one from `init`.
  const std::string& master = masterKey.empty() ? masterKey_ : masterKey;
  // A deployment without a master key in its settings sends none rather than an empty one.
  if (!master.empty()) headers.emplace_back("X-Parse-Master-Key", master);
  headers.emplace_back("X-Parse-REST-Client-Key", settings_.restClientKey);
  if (!sessionToken_.empty()) headers.emplace_back(kSessionHeader, sessionToken_);
  headers.emplace_back("Content-Type", "application/json");
  return headers;
}

// Uploads need headers of their own: the body is raw bytes, so the JSON content type would be
// wrong. The master key is not among them.
engine::Headers RestClient::newFileParams(const std::optional<std::string>& contentType) const {
  engine::Headers headers{{"X-Parse-Application-Id", appId_}, {"X-Parse-REST-API-Key", apiKey_}};
  if (contentType) headers.emplace_back("Content-Type", *contentType);
  // The backend takes an upload only from a signed-in user.
  if (!sessionToken_.empty()) headers.emplace_back(kSessionHeader, sessionToken_);
  return headers;
}

engine::RequestId RestClient::sendRequest(const std::string& uri, const json& table,
                                          const std::string& requestType, const std::string& method,
                                          ParseCallback cb, const std::string& masterKey,
                                          const RequestOptions& options) {
  engine::HttpRequest request;
  request.method = method.empty() ? POST : method;
  request.url = getEndpoint(uri);
  request.headers = newRequestParams(masterKey);
  // Null stands for no body; dumping it would send the text `null`.
  if (!table.is_null()) {
    // Bytes that are not valid UTF-8 are replaced by U+FFFD; with the default handler `dump` would
    // throw and the request would never be made.
    request.body = table.dump(-1, ' ', false, json::error_handler_t::replace);
  }
  return send(std::move(request), requestType, std::move(cb), options);
}

// Only `where` is sent as JSON text; other objects and arrays are left out. `{"limit": 10,
// "where": {"ID": 0}}` becomes `limit=10&where=` and the encoded `{"ID":0}`. Anything but an
// object gives an empty query.
std::string RestClient::buildQueryParams(const json& queryTable) {
  std::string query;
  if (!queryTable.is_object()) return query;
  for (const auto& [key, value] : queryTable.items()) {
    std::string encoded;
    if (key == "where") {
      encoded = percentEncode(value.dump(-1, ' ', false, json::error_handler_t::replace));
    } else if (value.is_object() || value.is_array()) {
      continue;
    } else {
      encoded = percentEncode(queryValueText(value));
    }
    // Asks whether text was written, not which entry this is, so that a skipped value leaves no
    // stray `&`.
    if (!query.empty()) query += "&";
    query += key + "=" + encoded;
  }
  return query;
}

engine::RequestId RestClient::sendQuery(const std::string& uri, const json& queryTable,
                                        const std::string& requestType, ParseCallback cb,
                                        const RequestOptions& options) {
  engine::HttpRequest request;
  request.method = GET;
  // An empty query still leaves the `?` at the end of the address.
  request.url = collapseWhitespace(getEndpoint(uri) + "?" + buildQueryParams(queryTable));
  request.headers = newRequestParams();
  return send(std::move(request), requestType, std::move(cb), options);
}

engine::RequestId RestClient::sendFile(const std::string& uri, const json& table,
                                       const std::string& requestType, const std::string& method,
                                       const RequestOptions& options) {
  // Takes no callback, so the answer goes to the dispatch listeners.
  return sendRequest(uri, table, requestType, method, {}, "", options);
}

engine::RequestId RestClient::send(engine::HttpRequest request, const std::string& requestType,
                                   ParseCallback cb, const RequestOptions& options) {
  // Runs at the end of each attempt, so failures that are retried are logged too, not only the
  // answer the callback hears.
  auto read = [this](const engine::HttpEvent& event) {
    return heard(readJsonAnswer(event), event);
  };
  // Decided once, when the call is made. A held call gets its id at once and can be cancelled like
  // a sent one.
  if (sessionWait_ && !passesSessionWait(request)) {
    return queue_.hold(std::move(request), requestType, std::move(cb), options, std::move(read));
  }
  return queue_.send(std::move(request), requestType, std::move(cb), options, std::move(read));
}

engine::RequestId RestClient::failAtOnce(const std::string& message, const std::string& requestType,
                                         ParseCallback cb) {
  engine::log::warn(message);
  ParseResponse record;
  record.requestType = requestType;
  record.error = message;
  // Later, on the loop, like every other answer: callers never see their callback run inside the
  // call.
  loop_.after(0, lifetime_.bind([this, record = std::move(record), cb = std::move(cb)]() mutable {
    deliver(std::move(record), cb);
  }));
  // No request was made, so there is no id to give.
  return 0;
}

// Listeners hear only the answers of calls made without a callback.
void RestClient::addDispatchListener(ParseCallback listener) {
  dispatchListeners_.push_back(std::move(listener));
}

ParseResponse RestClient::heard(ParseResponse record, const engine::HttpEvent& event) const {
  if (diagnostics.showStatusHeaders) record.headers = event.headers;
  // Moves a query's list into `results` unless the diagnostics want it left in place. `response`
  // itself stays, if only as an empty object, because its absence is what marks a failed call.
  if (!diagnostics.resultsInResponse && record.response && record.response->is_object() &&
      record.response->contains("results")) {
    record.results = std::move((*record.response)["results"]);
    record.response->erase("results");
  }
  if (record.response) {
    // Sign-up, login and the sign-in function's answers carry the session: it must be a secret
    // before anything is logged.
    keepSessionTokenSecret(*record.response);
    // A cloud function's return value is wrapped in `result`, so a token it returns sits one level
    // deeper.
    if (record.response->is_object() && record.response->contains("result")) {
      keepSessionTokenSecret((*record.response)["result"]);
    }
  }
  diagnostics.write(record);
  return record;
}

void RestClient::finish(ParseResponse&& record, const ParseCallback& cb) {
  // The token is kept before the callback runs, so a request made from the callback already
  // carries the new session. An answer without a token clears the old one, while a login that got
  // no `response` leaves it as it was.
  if (record.requestType == LOGIN && record.response) {
    const auto token = record.response->find("sessionToken");
    setSessionToken(token != record.response->end() && token->is_string()
                        ? token->get<std::string>()
                        : std::string());
  }
  deliver(std::move(record), cb);
}

// An answer takes one route: the call's own callback or, when there is none, the listeners. Those
// are guarded one by one, so that one that throws does not keep the answer from the next.
void RestClient::deliver(ParseResponse&& record, const ParseCallback& cb) {
  if (cb) {
    cb(std::move(record));
    return;
  }
  // Each listener is handed an answer of its own.
  for (const auto& listener : dispatchListeners_) {
    loop_.guard([&] { listener(ParseResponse(record)); });
  }
}

}  // namespace qmv::backend
