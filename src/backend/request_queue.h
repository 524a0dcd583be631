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
// exactly one record; its id stays that of its first attempt, whichever attempt answers. A call
// may also be held unsent until the client releases it; its id is then one that no HTTP hands out.
class RequestQueue {
 public:
  // Turns the end of an attempt into the record that the call answers with.
  using ReadAnswer = std::function<ParseResponse(const engine::HttpEvent&)>;
  // Hands a call's last record, its request type filled in, to the call's callback.
  using Finish = std::function<void(ParseResponse&& record, const ParseCallback& callback)>;

  RequestQueue(engine::Http& http, engine::Loop& loop, Finish finish);

  engine::RequestId send(engine::HttpRequest request, std::string requestType, ParseCallback cb,
                         const RequestOptions& options, ReadAnswer read);
  engine::RequestId hold(engine::HttpRequest request, std::string requestType, ParseCallback cb,
                         const RequestOptions& options, ReadAnswer read);
  // Sends every held call, in the order they were held, each request first handed to `prepare`.
  void release(const std::function<void(engine::HttpRequest&)>& prepare);
  // No further attempt is made; the one in flight is asked to stop and ends as it will. A held
  // call is not sent and ends as cancelled, on the loop's next turn.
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
    std::optional<engine::HttpRequest> unsent;  // a held call's request, until it is released
    std::optional<engine::TimerId> timer;
  };

  Entry& enter(std::string requestType, ParseCallback cb, const RequestOptions& options,
               ReadAnswer read);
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
  // Above any id an HTTP hands out, and below those of engine::FirstFrameHttp's waiting requests.
  engine::RequestId nextHeldId_ = engine::RequestId{1} << 61;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::backend
