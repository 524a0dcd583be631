/*
 * Registers a device with the push gateway over HTTP, then fetches its notifications by long
 * polling. Control moves as a chain of callbacks: each finished request either sends the next one
 * or sets a timer to repeat the failed step, so at most one request or timer is outstanding. The
 * token and the last sequence number seen carry over from one poll to the next. Every callback is
 * bound to the current run, which stop() ends before it cancels anything.
 */
#include "engine/qt/gateway_push_client.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <utility>

namespace qmv::engine {
namespace {

using nlohmann::json;

bool answered(const HttpEvent& event) {
  return !event.networkError && event.status >= 200 && event.status < 300;
}

// Tokens are made by the gateway; whatever they hold, they must stay one path segment.
std::string pathSegment(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because std::isalnum is undefined for negative values and the shift below must give
  // an index from 0 to 15. A slash, byte 0x2F, becomes %2F.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

GatewayPushClient::GatewayPushClient(Loop& loop, Http& http, std::string gatewayUrl,
                                     PushDevice device, OnToken onToken,
                                     OnNotification onNotification)
    : loop_(loop),
      http_(http),
      baseUrl_(std::move(gatewayUrl)),
      device_(std::move(device)),
      onToken_(std::move(onToken)),
      onNotification_(std::move(onNotification)) {
  if (baseUrl_.empty() || baseUrl_.back() != '/') baseUrl_ += '/';
}

GatewayPushClient::~GatewayPushClient() { stop(); }

void GatewayPushClient::start() {
  if (running_) return;
  running_ = true;
  lifetime_.renew();
  retryMs_ = kFirstRetryMs;
  registerDevice();
}

void GatewayPushClient::stop() {
  if (!running_) return;
  running_ = false;
  // Comes before the cancelling, so that an end reported for the cancelled request no longer
  // reaches the handlers and sets off a retry.
  lifetime_.renew();
  if (request_) http_.cancel(*request_);
  request_.reset();
  if (retryTimer_) loop_.cancel(*retryTimer_);
  retryTimer_.reset();
}

std::function<void(const HttpEvent&)> GatewayPushClient::handler(
    void (GatewayPushClient::*method)(const HttpEvent&)) {
  return lifetime_.bind([this, method](const HttpEvent& event) {
    if (event.kind != HttpEvent::Kind::Ended) return;
    // Cleared before the method runs, since the method may send the next request and store its id
    // here.
    request_.reset();
    (this->*method)(event);
  });
}

void GatewayPushClient::registerDevice() {
  HttpRequest request;
  request.method = "POST";
  request.url = baseUrl_ + "devices";
  request.headers = {{"Content-Type", "application/json"}};
  request.body = json{{"platform", device_.platform}, {"deviceId", device_.deviceId}}.dump();
  request_ = http_.send(std::move(request), handler(&GatewayPushClient::onRegistered));
}

void GatewayPushClient::onRegistered(const HttpEvent& event) {
  // Parsing without exceptions turns a malformed body into a discarded value, which fails the
  // checks below just as the null of a failed request does.
  const json answer = answered(event) ? json::parse(event.body, nullptr, false) : json();
  if (!answer.is_object() || !answer.contains("token") || !answer["token"].is_string() ||
      answer["token"].get<std::string>().empty()) {
    retryLater(&GatewayPushClient::registerDevice);
    return;
  }
  token_ = answer["token"].get<std::string>();
  // Notifications queued before this run were meant for an app that was not listening.
  const json seq = answer.value("seq", json());
  lastSeq_ = seq.is_number_integer() ? seq.get<std::int64_t>() : 0;
  retryMs_ = kFirstRetryMs;
  // The app may stop listening from inside its handler; then there is no next poll.
  auto next = lifetime_.bind([this] { poll(); });
  onToken_(token_);
  next();
}

void GatewayPushClient::poll() {
  HttpRequest request;
  request.url = baseUrl_ + "devices/" + pathSegment(token_) +
                "/notifications?after=" + std::to_string(lastSeq_) +
                "&wait=" + std::to_string(kPollWaitMs);
  request_ = http_.send(std::move(request), handler(&GatewayPushClient::onPolled));
}

void GatewayPushClient::onPolled(const HttpEvent& event) {
  const json answer = answered(event) ? json::parse(event.body, nullptr, false) : json();
  // An empty array is a valid answer: it resets the pause and leads straight to the next poll.
  if (!answer.is_array()) {
    retryLater(&GatewayPushClient::poll);
    return;
  }
  retryMs_ = kFirstRetryMs;
  auto sameRun = lifetime_.bind([] { return true; });
  for (const json& item : answer) {
    if (!item.is_object()) continue;
    const json seq = item.value("seq", json());
    // Skips what was already reported: with lastSeq_ at 7, items numbered 7, 8 and 8 give one
    // notification.
    if (!seq.is_number_integer() || seq.get<std::int64_t>() <= lastSeq_) continue;
    lastSeq_ = seq.get<std::int64_t>();
    const json alert = item.value("alert", json());
    const json badge = item.value("badge", json());
    Notification notification;
    notification.kind = Notification::Kind::Remote;
    if (alert.is_string()) notification.alert = alert.get<std::string>();
    if (badge.is_number_integer()) notification.badge = badge.get<int>();
    onNotification_(notification);
    // The app may stop listening from inside its handler.
    if (!sameRun()) return;
  }
  poll();
}

void GatewayPushClient::retryLater(void (GatewayPushClient::*step)()) {
  retryTimer_ = loop_.after(retryMs_, lifetime_.bind([this, step] {
    retryTimer_.reset();
    (this->*step)();
  }));
  // Doubled after use, so failures in a row wait 1, 2, 4, 8 and then 15 seconds each time, until a
  // good answer resets the pause.
  retryMs_ = std::min(retryMs_ * 2, kMaxRetryMs);
}

}  // namespace qmv::engine
