/*
 * Turns the callback style of the app's HTTP and REST layers into blocking calls for tests against
 * a running local backend. await and get each keep the final answer in a local optional and hand
 * waitUntil a check on it; openSession goes through await and then puts the token on the shared
 * client. waitUntil turns Qt's event loop until the check holds or the bound passes, and a wait
 * that ran out comes back as an ordinary failed answer.
 */
#include "support/live_backend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <atomic>
#include <random>

#include "backend/backend_session.h"
#include "engine/qt/network_module.h"
#include "engine/qt/qt_application.h"
#include "engine/qt/qt_loop.h"

namespace qmv::testing {

extern const char* const kEmbeddedDevserverSettings;

namespace {

// The text at the path of the devserver's settings, empty when there is none.
std::string devserverText(const nlohmann::json::json_pointer& path) {
  // With exceptions switched off, malformed JSON parses to a discarded value, which is not an
  // object and so ends in the empty text below.
  const auto devserver = nlohmann::json::parse(kEmbeddedDevserverSettings, nullptr, false);
  if (!devserver.is_object() || !devserver.contains(path)) return {};
  const auto& value = devserver.at(path);
  return value.is_string() ? value.get<std::string>() : std::string();
}

}  // namespace

std::string devserverMasterKey() {
  return devserverText(nlohmann::json::json_pointer("/masterKey"));
}

DirectoryAccess devserverDirectory() {
  return {devserverText(nlohmann::json::json_pointer("/directory/url")),
          devserverText(nlohmann::json::json_pointer("/directory/apiKey"))};
}

// Member order matters: http is made from loop and client from both, so they are built in this
// order and destroyed in reverse.
struct LiveBackend::Parts {
  explicit Parts(const core::Settings& settings, const std::filesystem::path& tmp)
      : http(engine::networkModule().makeHttp(loop, settings.networkTimeoutMs)),
        client(settings.backend, *http, loop, tmp) {}
  engine::QtLoop loop;
  std::unique_ptr<engine::Http> http;
  backend::RestClient client;
};

LiveBackend::LiveBackend() : LiveBackend(core::Settings::builtIn(), devserverMasterKey()) {}

LiveBackend::LiveBackend(core::Settings appSettings, const std::string& masterKey)
    : settings(std::move(appSettings)) {
  // Comes before Parts, whose loop and HTTP object are built on Qt.
  qmv::engine::ensureQtApplication();
  parts_ = std::make_unique<Parts>(settings, tmp.path());
  // An empty masterKey argument falls back to the key in the settings.
  parts_->client.init({{"appId", settings.backend.applicationId},
                       {"apiKey", settings.backend.restApiKey},
                       {"masterKey", masterKey.empty() ? settings.backend.masterKey : masterKey}});
}

// Defaulted here because unique_ptr needs the complete Parts to delete it.
LiveBackend::~LiveBackend() = default;

engine::Loop& LiveBackend::loop() { return parts_->loop; }
engine::Http& LiveBackend::http() { return *parts_->http; }
backend::RestClient& LiveBackend::client() { return parts_->client; }

// Asks done() before looking at the deadline, so a condition that already holds succeeds at once,
// and one met during the last round of events still counts.
bool LiveBackend::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  QDeadlineTimer deadline(bound.count());
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}

backend::ParseResponse LiveBackend::await(const std::function<void(backend::ParseCallback)>& call,
                                          std::chrono::milliseconds bound) {
  std::optional<backend::ParseResponse> answer;
  // Progress reports are passed over, so the wait ends only with a final answer.
  call([&answer](const backend::ParseResponse& r) {
    if (!r.isProgress()) answer = r;
  });
  if (!waitUntil([&] { return answer.has_value(); }, bound)) {
    backend::ParseResponse none;
    none.error = "no answer within the bound";
    return none;
  }
  return *answer;
}

bool LiveBackend::openSession(const std::string& username, const std::string& password) {
  const auto answer = await([&](auto cb) {
    client().run(backend::kSignInFunction, {{"username", username}, {"password", password}}, cb);
  });
  // A missing result or token reads as empty text; the client's session is then left as it was.
  const std::string token = answer.ok() ? answer.response->value("result", nlohmann::json::object())
                                              .value("sessionToken", std::string())
                                        : std::string();
  if (token.empty()) return false;
  client().setSessionToken(token);
  return true;
}

engine::HttpEvent LiveBackend::get(const std::string& url) {
  std::optional<engine::HttpEvent> answer;
  engine::HttpRequest request;
  request.url = url;
  http().send(request, [&answer](const engine::HttpEvent& e) {
    if (e.kind == engine::HttpEvent::Kind::Ended) answer = e;
  });
  if (!waitUntil([&] { return answer.has_value(); })) {
    engine::HttpEvent none;
    // A wait that ran out looks to the caller like a failed connection.
    none.networkError = true;
    return none;
  }
  return *answer;
}

std::string LiveBackend::unique(const std::string& prefix) {
  // Drawn once per process, while the counter grows with each call: with run 42, prefix "a" gives
  // "a42x0", then "a42x1". The "x" keeps run 4 with count 21 apart from run 42 with count 1.
  static const std::string run = [] {
    std::random_device random;
    return std::to_string(random() % 1'000'000'000);
  }();
  static std::atomic<int> counter{0};
  return prefix + run + "x" + std::to_string(counter++);
}

}  // namespace qmv::testing
