#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>

#include "backend/parse_response.h"
#include "engine/http.h"
#include "engine/lifetime.h"
#include "engine/loop.h"

namespace qmv::backend {

// What a single call may ask for beyond the one plain attempt.
struct RequestOptions {
  // Further attempts after an answer without `response` (no answer at all, an error, a body that
  // is no answer); the callback hears only the last one.
  int retries = 0;
  // How long each attempt may take before it ends as a network failure; 0 leaves it to the
  // transport's own time-out.
  std::int64_t timeoutMs = 0;
};

// The REST client's requests in flight. Each call is sent, re-sent and timed out here and ends in
// exactly one record; its id stays that of its first attempt, whichever attempt answers.
class RequestQueue {
 public:
  // Turns the end of an attempt into the record that the call answers with.
  using ReadAnswer = std::function<ParseResponse(const engine::HttpEvent&)>;
  // Hands a call's last record, its request type filled in, to the call's callback.
  using Finish = std::function<void(ParseResponse&& record, const ParseCallback& callback)>;

  RequestQueue(engine::Http& http, engine::Loop& loop, Finish finish);

  engine::RequestId send(engine::HttpRequest request, std::string requestType, ParseCallback cb,
                         const RequestOptions& options, ReadAnswer read);
  // No further attempt is made; the one in flight is asked to stop and ends as it will.
  void cancel(engine::RequestId id);

 private:
  struct Entry {
    engine::RequestId id = 0;       // the first attempt's, the one the caller holds
    engine::RequestId attempt = 0;  // the attempt in flight; 0 while none is heard
    std::string requestType;
    ParseCallback callback;
    ReadAnswer read;
    int retriesLeft = 0;
    std::int64_t timeoutMs = 0;
    std::optional<engine::HttpRequest> resend;  // kept only while a retry may need it
    std::optional<engine::TimerId> timer;
  };

  void transmit(Entry& entry, engine::HttpRequest request);
  void onEvent(const engine::HttpEvent& event);
  void onTimeout(engine::RequestId attempt);
  void endAttempt(engine::RequestId id, const engine::HttpEvent& event);
  std::list<Entry>::iterator findCall(engine::RequestId id);
  std::list<Entry>::iterator findAttempt(engine::RequestId attempt);

  engine::Http& http_;
  engine::Loop& loop_;
  Finish finish_;
  std::list<Entry> entries_;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::backend
