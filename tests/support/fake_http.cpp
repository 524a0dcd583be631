/*
 * Requests are stored together with their event handlers, and the test later plays the network by
 * id. respond and failNetwork each build an event and hand it to end, which closes the request,
 * while progress leaves it open. Handlers run synchronously inside the test's call.
 */
#include "support/fake_http.h"

#include <stdexcept>

namespace qmv::testing {

engine::RequestId FakeHttp::send(engine::HttpRequest request, OnEvent onEvent) {
  const engine::RequestId id = nextId_++;
  sent_.push_back(Sent{id, std::move(request)});
  handlers_.emplace(id, std::move(onEvent));
  return id;
}

void FakeHttp::cancel(engine::RequestId id) {
  // Cancelling only marks the record. The handler stays, so a test can still deliver an answer
  // that arrives after the cancel.
  for (auto& sent : sent_) {
    if (sent.id == id) sent.cancelled = true;
  }
}

void FakeHttp::respond(engine::RequestId id, int status, const std::string& body) {
  engine::HttpEvent event;
  event.status = status;
  event.body = body;
  event.bytesTransferred = static_cast<std::int64_t>(body.size());
  end(id, std::move(event));
}

void FakeHttp::failNetwork(engine::RequestId id) {
  engine::HttpEvent event;
  event.networkError = true;
  event.errorText = "connection refused";
  end(id, std::move(event));
}

void FakeHttp::progress(engine::RequestId id, std::int64_t sent, std::int64_t total) {
  auto it = handlers_.find(id);
  if (it == handlers_.end()) throw std::logic_error("no open request " + std::to_string(id));
  engine::HttpEvent event;
  event.kind = engine::HttpEvent::Kind::Progress;
  event.id = id;
  event.bytesTransferred = sent;
  event.bytesTotal = total;
  it->second(event);
}

void FakeHttp::end(engine::RequestId id, engine::HttpEvent event) {
  auto it = handlers_.find(id);
  if (it == handlers_.end()) throw std::logic_error("no open request " + std::to_string(id));
  // The handler is moved out and its entry erased before the call, so open() no longer counts this
  // request while the handler runs, and the handler may itself send new requests.
  OnEvent handler = std::move(it->second);
  handlers_.erase(it);
  event.kind = engine::HttpEvent::Kind::Ended;
  event.id = id;
  handler(event);
}

std::string FakeHttp::header(const engine::HttpRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.headers) {
    if (key == name) return value;
  }
  return {};
}

}  // namespace qmv::testing
