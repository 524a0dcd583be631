#include "backend/backend_session.h"

#include "core/record_fields.h"
#include "engine/log.h"

namespace qmv::backend {

void BackendSession::open(nlohmann::json credential) {
  credential_ = std::move(credential);
  // An answer to an earlier credential must not set that person's session.
  lifetime_.renew();
  rest_.awaitSession(waitBoundMs_);
  ask();
}

void BackendSession::ask() {
  rest_.run(kSignInFunction, credential_, lifetime_.bind([this](const ParseResponse& answer) {
    // While the backend cannot be reached, what waits for the session would wait in vain: it goes
    // now, and what comes later waits for the next attempt.
    if (retry_.retryIfUnanswered(answer, [this] {
          rest_.awaitSession(waitBoundMs_);
          ask();
        })) {
      rest_.releaseWaitingRequests();
      return;
    }
    const nlohmann::json result = answer.response && answer.response->is_object()
                                      ? answer.response->value("result", nlohmann::json::object())
                                      : nlohmann::json::object();
    const std::string token = core::readText(result, "sessionToken");
    if (token.empty()) {
      engine::log::warn("the backend refused the sign-in: requests go without a session");
      rest_.endSessionWait();
      return;
    }
    credential_ = nlohmann::json();
    rest_.setSessionToken(token);
  }));
}

}  // namespace qmv::backend
