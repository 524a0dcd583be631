// What the push gateway answers the desktop's push client: its registration, and the
// notifications of a long poll, which it reads once into notification events.
#include <map>

#include "engine/manual_loop.h"
#include "engine/qt/gateway_push_client.h"
#include "fuzz_targets.h"

namespace qmv::fuzz {
namespace {

// Keeps every request open until the target answers it.
class HeldHttp : public engine::Http {
 public:
  engine::RequestId send(engine::HttpRequest, OnEvent onEvent) override {
    open_[++last_] = std::move(onEvent);
    return last_;
  }
  void cancel(engine::RequestId id) override { answer(id, 0, "", true); }

  // Answers the newest open request; false when none is open.
  bool answerNewest(const std::string& body) {
    if (open_.empty()) return false;
    answer(open_.rbegin()->first, 200, body, false);
    return true;
  }

 private:
  void answer(engine::RequestId id, int status, const std::string& body, bool networkError) {
    const auto it = open_.find(id);
    if (it == open_.end()) return;
    OnEvent onEvent = std::move(it->second);
    open_.erase(it);
    engine::HttpEvent event;
    event.id = id;
    event.status = status;
    event.body = body;
    event.networkError = networkError;
    onEvent(event);
  }

  engine::RequestId last_ = 0;
  std::map<engine::RequestId, OnEvent> open_;
};

}  // namespace

void pushPayload(std::string_view input) {
  const std::string body(input);
  engine::ManualLoop loop;
  HeldHttp http;
  const auto onNotification = [](const engine::Notification&) {};

  // The input as the answer to every poll, after a registration that went well.
  engine::GatewayPushClient polled(
      loop, http, "http://gateway.test/", {"ios", "fuzz"}, [](std::string) {}, onNotification);
  polled.start();
  http.answerNewest(R"({"token": "ios-0123", "seq": 0})");
  for (int poll = 0; poll < 3 && http.answerNewest(body); ++poll) {
  }
  polled.stop();

  // The input as the answer to a registration, and then to the poll it may lead to.
  engine::GatewayPushClient registered(
      loop, http, "http://gateway.test/", {"android", "fuzz"}, [](std::string) {}, onNotification);
  registered.start();
  http.answerNewest(body);
  http.answerNewest(body);
  registered.stop();
}

}  // namespace qmv::fuzz
