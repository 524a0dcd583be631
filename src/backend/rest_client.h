#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "backend/batch.h"
#include "backend/parse_response.h"
#include "backend/request_queue.h"
#include "backend/rest_diagnostics.h"
#include "core/settings.h"
#include "engine/http.h"
#include "engine/lifetime.h"
#include "engine/loop.h"

namespace qmv::backend {

using nlohmann::json;

// The app's one client of its Parse Server backend, and the one road of its requests there and to
// the file addresses the backend hands out. Every operation returns the request id at once and
// later calls its callback (or, without one, the dispatcher's listeners) with exactly one
// ParseResponse. Failures travel in that record; nothing here throws. A call is retried or timed
// out only when its options ask for it.
class RestClient {
 public:
  // Path words and request types.
  static constexpr const char* OBJECT = "classes";
  static constexpr const char* USER = "users";
  static constexpr const char* LOGIN = "login";
  static constexpr const char* LOGOUT = "logout";
  static constexpr const char* ANALYTICS = "events";
  static constexpr const char* INSTALLATION = "installations";
  static constexpr const char* CLOUD = "functions";
  static constexpr const char* FILE = "files";
  static constexpr const char* ROLE = "roles";
  static constexpr const char* PUSH = "push";
  // The backend's function that sends a push for a signed-in phone holding no master key.
  static constexpr const char* kPushFunction = "sendPush";
  static constexpr const char* USER_CLASS = "_User";
  static constexpr const char* ROLE_CLASS = "_Role";
  static constexpr const char* POST = "POST";
  static constexpr const char* GET = "GET";
  static constexpr const char* PUT = "PUT";
  static constexpr const char* DELETE = "DELETE";
  static constexpr const char* ERROR = "ERROR";
  static constexpr int EXPIRED = 101;
  // Media types.
  static constexpr const char* TEXT = "text/plain";
  static constexpr const char* PNG = "image/png";
  static constexpr const char* JPG = "image/jpeg";
  static constexpr const char* MOV = "video/quicktime";
  static constexpr const char* M4V = "video/x-m4v";
  static constexpr const char* MP4 = "video/mp4";

  RestClient(const core::BackendSettings& settings, engine::Http& http, engine::Loop& loop,
             std::filesystem::path temporaryDir);

  void init(const json& keys);  // appId, apiKey, masterKey

  // Objects.
  engine::RequestId createObject(const std::string& cls, const json& fields, ParseCallback cb,
                                 const RequestOptions& options = {});
  engine::RequestId getObject(const std::string& cls, const std::string& id, ParseCallback cb,
                              const RequestOptions& options = {});
  engine::RequestId updateObject(const std::string& cls, const std::string& id, const json& fields,
                                 ParseCallback cb, const RequestOptions& options = {});
  engine::RequestId deleteObject(const std::string& cls, const std::string& id, ParseCallback cb,
                                 const RequestOptions& options = {});
  engine::RequestId getObjects(const std::string& cls, const json& query, ParseCallback cb,
                               const RequestOptions& options = {});
  engine::RequestId linkObject(const std::string& ownerKind, const std::string& ownerId,
                               const std::string& field, const std::string& linkClass,
                               const std::string& linkId, ParseCallback cb,
                               const RequestOptions& options = {});
  engine::RequestId unlinkObject(const std::string& ownerKind, const std::string& ownerId,
                                 const std::string& field, ParseCallback cb,
                                 const RequestOptions& options = {});
  engine::RequestId createRelation(const std::string& cls, const std::string& id,
                                   const std::string& field, const json& objects, ParseCallback cb,
                                   const RequestOptions& options = {});
  engine::RequestId removeRelation(const std::string& cls, const std::string& id,
                                   const std::string& field, const json& objects, ParseCallback cb,
                                   const RequestOptions& options = {});

  // Users and sign-in.
  engine::RequestId createUser(const json& fields, ParseCallback cb,
                               const RequestOptions& options = {});
  engine::RequestId getUser(const std::string& id, ParseCallback cb,
                            const RequestOptions& options = {});
  engine::RequestId getUsers(const json& query, ParseCallback cb,
                             const RequestOptions& options = {});
  engine::RequestId loginUser(const json& fields, ParseCallback cb,
                              const RequestOptions& options = {});
  engine::RequestId updateUser(const std::string& id, const json& fields, ParseCallback cb,
                               const RequestOptions& options = {});
  engine::RequestId getMe(ParseCallback cb, const RequestOptions& options = {});
  // Ends the session on the backend, which refuses its token from then on; the client keeps the
  // token until told otherwise (clearSessionToken).
  engine::RequestId logoutUser(ParseCallback cb, const RequestOptions& options = {});
  engine::RequestId deleteUser(const std::string& id, ParseCallback cb,
                               const RequestOptions& options = {});
  engine::RequestId requestPassword(const std::string& email, ParseCallback cb,
                                    const RequestOptions& options = {});

  // Installations, push, roles, analytics, cloud functions.
  engine::RequestId createInstallation(const json& fields, ParseCallback cb,
                                       const RequestOptions& options = {});
  engine::RequestId updateInstallation(const std::string& id, const json& fields, ParseCallback cb,
                                       const RequestOptions& options = {});
  engine::RequestId getInstallation(const std::string& id, ParseCallback cb,
                                    const RequestOptions& options = {});
  // POST push with the master key; without one, the backend's push function (`run`), which needs
  // the session of a signed-in user.
  engine::RequestId sendPush(const json& body, ParseCallback cb,
                             const RequestOptions& options = {});
  bool hasMasterKey() const { return !masterKey_.empty(); }
  engine::RequestId createRole(const json& fields, ParseCallback cb,
                               const RequestOptions& options = {});
  engine::RequestId getRole(const std::string& id, ParseCallback cb,
                            const RequestOptions& options = {});
  engine::RequestId appOpened(ParseCallback cb, const RequestOptions& options = {});
  engine::RequestId logEvent(const std::string& type, const json& dimensions, ParseCallback cb,
                             const RequestOptions& options = {});
  engine::RequestId run(const std::string& function, const json& params, ParseCallback cb,
                        const RequestOptions& options = {});

  // Files. Uploads report their progress on the callback before the answer.
  engine::RequestId uploadFile(const json& meta, ParseCallback cb,
                               const RequestOptions& options = {});
  // Bytes already in memory, stored under the file name as uploadFile stores its file.
  engine::RequestId uploadBytes(const std::string& fileName, std::string bytes, ParseCallback cb,
                                const RequestOptions& options = {});
  engine::RequestId linkFile(const std::string& ownerKind, const std::string& ownerId,
                             const std::string& field, const std::string& fileName,
                             const std::string& fileUrl, ParseCallback cb,
                             const RequestOptions& options = {});
  engine::RequestId unlinkFile(const std::string& ownerKind, const std::string& ownerId,
                               const std::string& field, ParseCallback cb,
                               const RequestOptions& options = {});
  engine::RequestId deleteFile(const std::string& fileName, const std::string& masterKey,
                               ParseCallback cb, const RequestOptions& options = {});
  // A web address (http or https) fetched into the file at `path`, with none of the backend's
  // headers: the address comes from a record and may be anyone's. Success: `response` is
  // {"path": path}.
  engine::RequestId download(const std::string& url, const std::filesystem::path& path,
                             ParseCallback cb, const RequestOptions& options = {});

  // Many writes in as few requests as Parse allows: POST batch with at most kMaxBatchRequests
  // each. Each request's callback hears its own answer; the ids are those of the batches sent.
  std::vector<engine::RequestId> batch(std::vector<BatchRequest> requests,
                                       const RequestOptions& options = {});
  // The creation as createObject sends it, to go into a batch.
  static BatchRequest batchedCreate(const std::string& cls, const json& fields, ParseCallback cb);
  // The update as updateObject sends it, to go into a batch.
  static BatchRequest batchedUpdate(const std::string& cls, const std::string& id,
                                    const json& fields, ParseCallback cb);

  // Session and utilities.
  // Also ends the wait for a session (awaitSession): what waited goes out with this one.
  std::string setSessionToken(std::string token);
  const std::string& getSessionToken() const { return sessionToken_; }
  void clearSessionToken() { sessionToken_.clear(); }
  // A session is being opened: from now until it arrives, but for at most `boundMs`, every
  // request except the sign-in functions waits unsent, so that none reaches the backend without
  // the session it needs; the session of an earlier sign-in is not this one's and is dropped.
  void awaitSession(std::int64_t boundMs);
  // No session is coming: what waited goes out as it is, and ends as any request without one.
  void endSessionWait();
  // The sign-in got no answer: what waited goes out now, to meet the same unreachable backend and
  // end; requests made later still wait, for the sign-in's next attempt.
  void releaseWaitingRequests();
  bool awaitingSession() const { return sessionWait_.has_value(); }
  // Whether a request made now speaks for a signed-in user: it carries the master key or a
  // session, or waits for the session.
  bool speaksForUser() const {
    return hasMasterKey() || !sessionToken_.empty() || awaitingSession();
  }
  std::string getEndpoint(const std::string& path) const { return endpoint_ + path; }
  // Also ends the call's retries: the cancelled attempt's end is its answer.
  void cancelRequest(engine::RequestId id);
  static std::optional<std::string> getMimeType(const std::string& fileName);
  std::string timestampToISODate(std::optional<std::int64_t> seconds = std::nullopt) const;

  // Lower layer.
  engine::RequestId sendRequest(const std::string& uri, const json& table,
                                const std::string& requestType = "",
                                const std::string& method = POST, ParseCallback cb = {},
                                const std::string& masterKey = "",
                                const RequestOptions& options = {});
  engine::RequestId sendQuery(const std::string& uri, const json& queryTable,
                              const std::string& requestType, ParseCallback cb,
                              const RequestOptions& options = {});
  engine::RequestId sendFile(const std::string& uri, const json& table,
                             const std::string& requestType, const std::string& method,
                             const RequestOptions& options = {});
  static std::string buildQueryParams(const json& queryTable);
  engine::Headers newRequestParams(const std::string& masterKey = "") const;
  engine::Headers newFileParams(const std::optional<std::string>& contentType) const;

  // Answers that have no callback of their own.
  void addDispatchListener(ParseCallback listener);

  RestDiagnostics diagnostics;

 private:
  engine::RequestId send(engine::HttpRequest request, const std::string& requestType,
                         ParseCallback cb, const RequestOptions& options);
  // The sign-in functions go out while a session is awaited: they are what opens it.
  bool passesSessionWait(const engine::HttpRequest& request) const;
  engine::RequestId failAtOnce(const std::string& message, const std::string& requestType,
                               ParseCallback cb);
  // What every attempt's record goes through before the queue decides whether it is the answer.
  ParseResponse heard(ParseResponse record, const engine::HttpEvent& event) const;
  void finish(ParseResponse&& record, const ParseCallback& cb);
  void deliver(ParseResponse&& record, const ParseCallback& cb);
  engine::RequestId updateOwner(const std::string& ownerKind, const std::string& ownerId,
                                const json& fields, ParseCallback cb,
                                const RequestOptions& options);
  engine::RequestId relationOp(const char* op, const std::string& cls, const std::string& id,
                               const std::string& field, const json& objects, ParseCallback cb,
                               const RequestOptions& options);

  const core::BackendSettings settings_;
  engine::Loop& loop_;
  std::filesystem::path temporaryDir_;
  std::string endpoint_;
  std::string appId_, apiKey_, masterKey_;
  std::string sessionToken_;
  std::optional<engine::TimerId> sessionWait_;  // the bound of the wait, while a session is awaited
  std::vector<ParseCallback> dispatchListeners_;
  RequestQueue queue_;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::backend
