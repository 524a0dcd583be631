/*
 * Gives tests an in-memory implementation of the engine's HTTP interface. Sent requests stay in a
 * list for the life of the object, while handlers wait in a map only until their request ends, so
 * the two together tell what was sent and what is still unanswered.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/http.h"

namespace qmv::testing {

// Records every request and answers none until the test says so, in any order, with any status,
// body or network failure.
class FakeHttp : public engine::Http {
 public:
  struct Sent {
    engine::RequestId id;
    engine::HttpRequest request;
    bool cancelled = false;
  };

  engine::RequestId send(engine::HttpRequest request, OnEvent onEvent) override;
  void cancel(engine::RequestId id) override;

  void respond(engine::RequestId id, int status, const std::string& body);
  void failNetwork(engine::RequestId id);
  void progress(engine::RequestId id, std::int64_t sent, std::int64_t total);

  const std::vector<Sent>& requests() const { return sent_; }
  // Like lastId(), this needs at least one sent request: back() on an empty vector is undefined.
  const engine::HttpRequest& last() const { return sent_.back().request; }
  engine::RequestId lastId() const { return sent_.back().id; }
  // A cancelled request still counts until it is ended.
  std::size_t open() const { return handlers_.size(); }
  bool isOpen(engine::RequestId id) const { return handlers_.count(id) > 0; }
  static std::string header(const engine::HttpRequest& request, const std::string& name);

 private:
  void end(engine::RequestId id, engine::HttpEvent event);
  engine::RequestId nextId_ = 100;
  std::vector<Sent> sent_;
  std::map<engine::RequestId, OnEvent> handlers_;
};

}  // namespace qmv::testing
