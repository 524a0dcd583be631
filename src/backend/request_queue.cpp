/*
 * Keeps one entry per call from the moment it is sent or held until its last record goes to
 * `finish_`. The caller's id stays fixed while `attempt` changes with each transmission, so
 * transport events and time-outs are matched by attempt, the rest by call. Answers, time-outs and
 * cancelled held calls meet in `endAttempt`, which either transmits again or erases the entry and
 * finishes. Outside code may call back into the queue, so entries are found anew by id where it
 * has run in between.
 */
#include "backend/request_queue.h"

#include <algorithm>
#include <vector>

namespace qmv::backend {

RequestQueue::RequestQueue(engine::Http& http, engine::Loop& loop, Finish finish)
    : http_(http), loop_(loop), finish_(std::move(finish)) {}

RequestQueue::Entry& RequestQueue::enter(std::string requestType, ParseCallback cb,
                                         const RequestOptions& options, ReadAnswer read) {
  Entry& entry = entries_.emplace_back();
  entry.requestType = std::move(requestType);
  entry.callback = std::move(cb);
  entry.read = std::move(read);
  // Retries come on top of the first attempt: 2 allow three transmissions. A negative count is
  // taken as none.
  entry.retriesLeft = std::max(0, options.retries);
  entry.timeoutMs = options.timeoutMs;
  return entry;
}

engine::RequestId RequestQueue::send(engine::HttpRequest request, std::string requestType,
                                     ParseCallback cb, const RequestOptions& options,
                                     ReadAnswer read) {
  Entry& entry = enter(std::move(requestType), std::move(cb), options, std::move(read));
  // Copied before `transmit` gets the original; a call without retries is spared the copy of its
  // body.
  if (entry.retriesLeft > 0) entry.resend = request;
  transmit(entry, std::move(request));
  entry.id = entry.attempt;
  return entry.id;
}

engine::RequestId RequestQueue::hold(engine::HttpRequest request, std::string requestType,
                                     ParseCallback cb, const RequestOptions& options,
                                     ReadAnswer read) {
  Entry& entry = enter(std::move(requestType), std::move(cb), options, std::move(read));
  // The transport has not seen this request yet, so the id comes from the queue's own counter. It
  // stays the call's id after the release, when `attempt` takes the transport's.
  entry.id = nextHeldId_++;
  entry.unsent = std::move(request);
  return entry.id;
}

void RequestQueue::release(const std::function<void(engine::HttpRequest&)>& prepare) {
  // The ids are gathered first and each is looked up again, because preparing or sending one call
  // may cancel another. A call held during the loop is not among them and stays held.
  std::vector<engine::RequestId> held;
  for (const Entry& entry : entries_) {
    if (entry.unsent) held.push_back(entry.id);
  }
  for (const engine::RequestId id : held) {
    const auto entry = findCall(id);
    if (entry == entries_.end() || !entry->unsent) continue;
    engine::HttpRequest request = std::move(*entry->unsent);
    entry->unsent.reset();
    prepare(request);
    if (entry->retriesLeft > 0) entry->resend = request;
    transmit(*entry, std::move(request));
  }
}

void RequestQueue::transmit(Entry& entry, engine::HttpRequest request) {
  entry.attempt =
      http_.send(std::move(request),
                 lifetime_.bind([this](const engine::HttpEvent& event) { onEvent(event); }));
  if (entry.timeoutMs > 0) {
    // The timer remembers its attempt, not the call, so one that fires after a retry has begun
    // finds no match and does nothing.
    entry.timer = loop_.after(
        entry.timeoutMs, lifetime_.bind([this, attempt = entry.attempt] { onTimeout(attempt); }));
  }
}

void RequestQueue::cancel(engine::RequestId id) {
  const auto entry = findCall(id);
  if (entry == entries_.end()) {
    http_.cancel(id);
    return;
  }
  // Without this the cancelled attempt would count as a failure and be sent again.
  entry->retriesLeft = 0;
  entry->resend.reset();
  if (entry->unsent) {
    // A later `release` now passes the call over, while its entry stays so that the callback still
    // hears one record.
    entry->unsent.reset();
    loop_.after(0, lifetime_.bind([this, id] {
      engine::HttpEvent cancelled;
      cancelled.id = id;
      cancelled.networkError = true;
      cancelled.errorText = "cancelled";
      endAttempt(id, cancelled);
    }));
    return;
  }
  http_.cancel(entry->attempt);
}

void RequestQueue::onEvent(const engine::HttpEvent& event) {
  const auto entry = findAttempt(event.id);
  // An attempt given up at its time-out may still report; its call has moved on without it.
  if (entry == entries_.end()) return;
  if (event.kind == engine::HttpEvent::Kind::Ended) {
    endAttempt(entry->id, event);
    return;
  }
  if (!entry->callback) return;
  ParseResponse progress;
  progress.name = "parseProgress";
  progress.requestId = entry->id;
  progress.bytesTransferred = event.bytesTransferred;
  // A copy: the callback may cancel its own call, which can end it before this returns.
  const ParseCallback callback = entry->callback;
  callback(std::move(progress));
}

void RequestQueue::onTimeout(engine::RequestId attempt) {
  const auto entry = findAttempt(attempt);
  if (entry == entries_.end()) return;
  entry->timer.reset();
  // Unheard before it is cancelled: a transport that ends it at once must not end the call twice.
  entry->attempt = 0;
  const engine::RequestId id = entry->id;
  http_.cancel(attempt);
  engine::HttpEvent timedOut;
  timedOut.id = attempt;
  timedOut.networkError = true;
  timedOut.errorText = "timed out";
  endAttempt(id, timedOut);
}

void RequestQueue::endAttempt(engine::RequestId id, const engine::HttpEvent& event) {
  const auto entry = findCall(id);
  if (entry == entries_.end()) return;
  if (entry->timer) loop_.cancel(*entry->timer);
  entry->timer.reset();
  ParseResponse record = entry->read(event);
  record.requestId = id;
  record.requestType = entry->requestType;
  // With 2 retries, three failures see 2, 1 and 0 left: the first two transmit again at once, the
  // third falls through and is reported.
  if (!record.ok() && entry->retriesLeft > 0) {
    --entry->retriesLeft;
    // The last retry may take the kept request instead of a copy.
    engine::HttpRequest again = entry->retriesLeft > 0 ? *entry->resend : std::move(*entry->resend);
    transmit(*entry, std::move(again));
    return;
  }
  // Callback and entry are taken out before finishing, so a callback that sends or cancels finds
  // this call already gone.
  const ParseCallback callback = std::move(entry->callback);
  entries_.erase(entry);
  finish_(std::move(record), callback);
}

std::list<RequestQueue::Entry>::iterator RequestQueue::findCall(engine::RequestId id) {
  return std::find_if(entries_.begin(), entries_.end(),
                      [id](const Entry& entry) { return entry.id == id; });
}

std::list<RequestQueue::Entry>::iterator RequestQueue::findAttempt(engine::RequestId attempt) {
  return std::find_if(entries_.begin(), entries_.end(),
                      [attempt](const Entry& entry) { return entry.attempt == attempt; });
}

}  // namespace qmv::backend
