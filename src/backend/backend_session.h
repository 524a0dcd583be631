#pragma once

#include <nlohmann/json.hpp>

#include "backend/rest_client.h"
#include "backend/unanswered_retry.h"
#include "engine/lifetime.h"
#include "engine/loop.h"

namespace qmv::backend {

// The backend's function that checks a sign-in against the directory and answers a session.
inline constexpr const char* kSignInFunction = "signIn";

// Signs the phone in to the backend as the person just signed in on the login screen, so that a
// backend which gives the app no master key knows who sends each push. The client keeps the
// session for this run only; nothing of it is stored.
class BackendSession {
 public:
  BackendSession(RestClient& rest, engine::Loop& loop) : rest_(rest), retry_(loop) {}

  // The credential is {"username", "password"} or {"visitorCode"}. While the backend gives no
  // answer the sign-in is made again after a pause, so that a sign-in made while it was down
  // still ends with a session once it is back; until then pushes are refused as any push may be.
  // A newer credential replaces one still waiting.
  void open(nlohmann::json credential);

 private:
  void ask();

  RestClient& rest_;
  UnansweredRetry retry_;
  nlohmann::json credential_;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::backend
