/*
 * Stands in front of the real HTTP and holds requests back until open() runs after the first
 * frame. open() either creates the real one and sends the queue on, or stores the reason it failed
 * and ends the queue with it. Requests that waited keep their own ids, so sentOn_ translates those
 * for cancel() and the callback restores them in events.
 */
#include "engine/first_frame_http.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/log.h"
#include "engine/loop.h"
#include "engine/platform.h"

namespace qmv::engine {

FirstFrameHttp::FirstFrameHttp(Platform& platform, Make make)
    : loop_(platform.loop()), make_(std::move(make)) {
  platform.afterFirstFrame(lifetime_.bind([this] { open(); }));
}

FirstFrameHttp::~FirstFrameHttp() = default;

RequestId FirstFrameHttp::send(HttpRequest request, OnEvent onEvent) {
  if (http_) return http_->send(std::move(request), std::move(onEvent));
  const RequestId id = nextWaitingId_++;
  if (failure_) {
    // Once making the HTTP has failed, later requests end with the same stored reason instead of
    // waiting.
    endUnsent(id, std::move(onEvent), *failure_);
  } else {
    waiting_.push_back({id, std::move(request), std::move(onEvent)});
  }
  return id;
}

void FirstFrameHttp::cancel(RequestId id) {
  if (const auto sent = sentOn_.find(id); sent != sentOn_.end()) {
    http_->cancel(sent->second);
    return;
  }
  const auto waiting = std::find_if(waiting_.begin(), waiting_.end(),
                                    [id](const Waiting& each) { return each.id == id; });
  if (waiting != waiting_.end()) {
    // The callback is moved out first, because erasing the entry destroys it.
    OnEvent onEvent = std::move(waiting->onEvent);
    waiting_.erase(waiting);
    endUnsent(id, std::move(onEvent), "cancelled");
    return;
  }
  // An id found in neither place was handed out by the real HTTP itself, so it needs no
  // translation.
  if (http_) http_->cancel(id);
}

void FirstFrameHttp::open() {
  try {
    http_ = make_();
  } catch (const std::exception& error) {
    failure_ = error.what();
    log::error(std::string("no HTTP: ") + *failure_);
  }
  for (Waiting& waiting : std::exchange(waiting_, {})) {
    if (http_) {
      sendOn(std::move(waiting));
    } else {
      endUnsent(waiting.id, std::move(waiting.onEvent), *failure_);
    }
  }
}

void FirstFrameHttp::sendOn(Waiting waiting) {
  const RequestId ours = waiting.id;
  const RequestId theirs =
      http_->send(std::move(waiting.request),
                  [this, ours, onEvent = std::move(waiting.onEvent)](const HttpEvent& event) {
                    // The entry goes before the callback runs, so a cancel() made from inside it
                    // no longer finds the ended request.
                    if (event.kind == HttpEvent::Kind::Ended) sentOn_.erase(ours);
                    if (!onEvent) return;
                    HttpEvent told = event;
                    told.id = ours;
                    onEvent(told);
                  });
  // Adding the entry after send() works because events never arrive inside send(); an earlier end
  // would leave the entry behind.
  sentOn_.emplace(ours, theirs);
}

void FirstFrameHttp::endUnsent(RequestId id, OnEvent onEvent, std::string why) {
  // The zero delay lets send() return the id before its end is reported.
  loop_.after(0, lifetime_.bind([id, onEvent = std::move(onEvent), why = std::move(why)] {
    if (!onEvent) return;
    HttpEvent ended;
    ended.id = id;
    ended.networkError = true;
    ended.errorText = why;
    onEvent(ended);
  }));
}

}  // namespace qmv::engine
