#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "backend/parse_response.h"
#include "core/settings.h"
#include "engine/http.h"
#include "engine/loop.h"

namespace qmv::backend {

using nlohmann::json;

// The app's one client of its Parse Server backend. Every operation returns the request id at once
// and later calls its callback (or, without one, the dispatcher's listeners) with exactly one
// ParseResponse. Failures travel in that record; nothing here throws or retries.
class RestClient {
 public:
  // Path words and request types.
  static constexpr const char* OBJECT = "classes";
  static constexpr const char* USER = "users";
  static constexpr const char* LOGIN = "login";
  static constexpr const char* ANALYTICS = "events";
  static constexpr const char* INSTALLATION = "installations";
  static constexpr const char* CLOUD = "functions";
  static constexpr const char* FILE = "files";
  static constexpr const char* ROLE = "roles";
  static constexpr const char* PUSH = "push";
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
  engine::RequestId createObject(const std::string& cls, const json& fields, ParseCallback cb);
  engine::RequestId getObject(const std::string& cls, const std::string& id, ParseCallback cb);
  engine::RequestId updateObject(const std::string& cls, const std::string& id, const json& fields,
                                 ParseCallback cb);
  engine::RequestId deleteObject(const std::string& cls, const std::string& id, ParseCallback cb);
  engine::RequestId getObjects(const std::string& cls, const json& query, ParseCallback cb);
  engine::RequestId linkObject(const std::string& ownerKind, const std::string& ownerId,
                               const std::string& field, const std::string& linkClass,
                               const std::string& linkId, ParseCallback cb);
  engine::RequestId unlinkObject(const std::string& ownerKind, const std::string& ownerId,
                                 const std::string& field, ParseCallback cb);
  engine::RequestId createRelation(const std::string& cls, const std::string& id,
                                   const std::string& field, const json& objects, ParseCallback cb);
  engine::RequestId removeRelation(const std::string& cls, const std::string& id,
                                   const std::string& field, const json& objects, ParseCallback cb);

  // Users and sign-in.
  engine::RequestId createUser(const json& fields, ParseCallback cb);
  engine::RequestId getUser(const std::string& id, ParseCallback cb);
  engine::RequestId getUsers(const json& query, ParseCallback cb);
  engine::RequestId loginUser(const json& fields, ParseCallback cb);
  engine::RequestId updateUser(const std::string& id, const json& fields, ParseCallback cb);
  engine::RequestId getMe(ParseCallback cb);
  engine::RequestId deleteUser(const std::string& id, ParseCallback cb);
  engine::RequestId requestPassword(const std::string& email, ParseCallback cb);

  // Installations, push, roles, analytics, cloud functions.
  engine::RequestId createInstallation(const json& fields, ParseCallback cb);
  engine::RequestId updateInstallation(const std::string& id, const json& fields, ParseCallback cb);
  engine::RequestId getInstallation(const std::string& id, ParseCallback cb);
  engine::RequestId sendPush(const json& body, ParseCallback cb);
  engine::RequestId createRole(const json& fields, ParseCallback cb);
  engine::RequestId getRole(const std::string& id, ParseCallback cb);
  engine::RequestId appOpened(ParseCallback cb);
  engine::RequestId logEvent(const std::string& type, const json& dimensions, ParseCallback cb);
  engine::RequestId run(const std::string& function, const json& params, ParseCallback cb);

  // Files.
  engine::RequestId uploadFile(const json& meta, ParseCallback cb);
  engine::RequestId linkFile(const std::string& ownerKind, const std::string& ownerId,
                             const std::string& field, const std::string& fileName,
                             const std::string& fileUrl, ParseCallback cb);
  engine::RequestId unlinkFile(const std::string& ownerKind, const std::string& ownerId,
                               const std::string& field, ParseCallback cb);
  engine::RequestId deleteFile(const std::string& fileName, const std::string& masterKey,
                               ParseCallback cb);

  // Session and utilities.
  std::string setSessionToken(std::string token);
  const std::string& getSessionToken() const { return sessionToken_; }
  void clearSessionToken() { sessionToken_.clear(); }
  std::string getEndpoint(const std::string& path) const { return endpoint_ + path; }
  void cancelRequest(engine::RequestId id);
  static std::optional<std::string> getMimeType(const std::string& fileName);
  std::string timestampToISODate(std::optional<std::int64_t> seconds = std::nullopt) const;

  // Lower layer.
  engine::RequestId sendRequest(const std::string& uri, const json& table,
                                const std::string& requestType = "",
                                const std::string& method = POST, ParseCallback cb = {},
                                const std::string& masterKey = "");
  engine::RequestId sendQuery(const std::string& uri, const json& queryTable,
                              const std::string& requestType, ParseCallback cb);
  engine::RequestId sendFile(const std::string& uri, const json& table,
                             const std::string& requestType, const std::string& method);
  static std::string buildQueryParams(const json& queryTable);
  engine::Headers newRequestParams(const std::string& masterKey = "") const;
  engine::Headers newFileParams(const std::optional<std::string>& contentType) const;

  // Answers that have no callback of their own.
  void addDispatchListener(ParseCallback listener);

  // Diagnostic switches, all off in the app.
  bool showStatus = false;
  bool showStatusHeaders = false;
  bool showAlert = false;
  bool showJSON = false;
  bool resultsInResponse = true;
  // Where the "Parsed!" diagnostic alert goes; the log until the app connects its alerts.
  std::function<void(const std::string& title, const std::string& message)> diagnosticAlert;
  static std::string diagnosticAlertText(const ParseResponse& record);

  std::size_t queueSize() const { return requestQueue_.size(); }

 private:
  struct QueueEntry {
    engine::RequestId requestId;
    std::string requestType;
    ParseCallback callback;
  };

  engine::RequestId send(engine::HttpRequest request, const std::string& requestType,
                         ParseCallback cb);
  engine::RequestId failAtOnce(const std::string& message, const std::string& requestType,
                               ParseCallback cb);
  void onResponse(const engine::HttpEvent& event);
  void deliver(const ParseResponse& record, const ParseCallback& cb);
  void writeDiagnostics(const ParseResponse& record) const;
  engine::RequestId updateOwner(const std::string& ownerKind, const std::string& ownerId,
                                const json& fields, ParseCallback cb);
  engine::RequestId relationOp(const char* op, const std::string& cls, const std::string& id,
                               const std::string& field, const json& objects, ParseCallback cb);

  const core::BackendSettings settings_;
  engine::Http& http_;
  engine::Loop& loop_;
  std::filesystem::path temporaryDir_;
  std::string endpoint_;
  std::string appId_, apiKey_, masterKey_;
  std::string sessionToken_;
  std::vector<QueueEntry> requestQueue_;
  std::vector<ParseCallback> dispatchListeners_;
};

}  // namespace qmv::backend
