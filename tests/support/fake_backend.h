#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/manual_loop.h"
#include "support/backend_request.h"
#include "support/fake_http.h"
#include "support/request_match.h"

namespace qmv::testing {

// A Parse Server over FakeHttp for unit tests. It keeps classes of records, uploaded files and the
// pushes sent, and answers as Parse Server does: a creation gets an objectId and createdAt, an
// update an updatedAt, a query the records that meet its decoded `where` (parse_query.h), a batch
// the list of its requests' answers.
//
// Nothing is answered until the test says so, so the test keeps the order of answers in its hands:
// `serve` answers every open request and those that its answers lead to, `answer` one request
// from the store, `respond` one with whatever the test chooses. While serving, the rules given to
// `intercept` stand in for the store: a network failure, any status and body, or a hold that
// leaves the request open for the test to answer later. Inside a batch they stand in for the
// store of each request too, with a status and body only: a request in a batch cannot be lost or
// held apart from its batch.
class FakeBackend {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    bool networkError = false;
    bool hold = false;

    static Reply results(const nlohmann::json& records);
    static Reply error(int status, int code, const std::string& message);
    static Reply networkFailure();
    static Reply held();
  };
  using Rule = std::function<std::optional<Reply>(const BackendRequest&)>;
  // The practice directory that the backend's directory functions read, in the directory's own
  // texts. The functions answer from it as the backend does: the parent list cut to the given
  // user's entries (or those of the parent a valid visitor code stands for), each with its
  // password only where it is the given one; a therapist record only for its password; the
  // therapist list as it is. An empty text is a directory that cannot be read.
  struct Directory {
    std::string parentList = "<parents></parents>";  // or an account record in JSON form
    std::map<std::string, std::string> therapists;   // the record of each user name
    std::string therapistList = "<therapists></therapists>";
    std::map<std::string, std::string> visitorCodes;  // the parent's user name of each valid code
  };
  using Records = std::map<std::string, nlohmann::json>;  // by objectId

  // With a loop, the records' times are its clock, and what an answer leaves due now runs before
  // the next answer.
  explicit FakeBackend(FakeHttp& http, engine::ManualLoop* loop = nullptr);

  // The class's records; the reference stays valid as long as the fake.
  Records& records(const std::string& cls) { return classes_[cls]; }
  // Stores the fields as a creation would; an objectId or times given are kept.
  const nlohmann::json& add(const std::string& cls, nlohmann::json fields);
  // Uploaded files by the name the backend gave them.
  const std::map<std::string, std::string>& files() const { return files_; }
  const std::vector<nlohmann::json>& pushes() const { return pushes_; }

  std::vector<BackendRequest> sent(const Match& match) const;
  std::vector<BackendRequest> open(const Match& match) const;
  // The requests inside the batches sent so far, or inside those still open, in order.
  std::vector<BackendRequest> batched(const Match& match) const;
  std::vector<BackendRequest> openBatched(const Match& match) const;

  void serve(const Match& only = Match::any());
  // Answers the first open request that matches from the store; false when none is open.
  bool answer(const Match& match);
  void answer(engine::RequestId id);
  // Ends any open request with the reply, also one that is not the backend's.
  void respond(engine::RequestId id, const Reply& reply);
  // The answer of a directory function to its parameters, as the backend gives it.
  static Reply directoryReply(const Directory& directory, const std::string& function,
                              const nlohmann::json& params);

  Directory directory;

  // Rules are asked in the order given; the first reply wins.
  void intercept(Rule rule) { rules_.push_back(std::move(rule)); }
  void intercept(const Match& match, const Reply& reply);

 private:
  Reply stored(const BackendRequest& request);
  // The first rule's reply, else the store's.
  Reply ruled(const BackendRequest& request);
  static std::vector<BackendRequest> batchedIn(const std::vector<BackendRequest>& batches,
                                               const Match& match);
  Reply onRecords(const BackendRequest& request);
  Reply create(const std::string& cls, const nlohmann::json& fields);
  Reply update(nlohmann::json& record, const nlohmann::json& fields);
  // Parse's batch: each request answered from the store, its success or error in the list.
  Reply batch(const BackendRequest& request);
  Reply upload(const BackendRequest& request);
  std::string now() const;

  FakeHttp& http_;
  engine::ManualLoop* loop_;
  std::vector<Rule> rules_;
  std::set<engine::RequestId> held_;
  std::map<std::string, Records> classes_;
  std::map<std::string, std::string> files_;
  std::vector<nlohmann::json> pushes_;
  int ids_ = 0;
};

}  // namespace qmv::testing
