#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "backend/rest_client.h"
#include "backend/sign_in_functions.h"
#include "backend/unanswered_retry.h"
#include "engine/lifetime.h"
#include "engine/loop.h"

namespace qmv::backend {

// Signs the phone in to the backend as the person just signed in on the login screen, so that a
// backend which gives the app no master key knows who reads, writes and pushes. The client keeps
// the session for this run only; nothing of it is stored.
class BackendSession {
 public:
  // Requests wait for the session for at most `waitBoundMs` (the transport's time-out).
  BackendSession(RestClient& rest, engine::Loop& loop, std::int64_t waitBoundMs)
      : rest_(rest), retry_(loop), waitBoundMs_(waitBoundMs) {}

  // The credential is {"username", "password"} or {"visitorCode"}. The client's requests wait
  // for the session (RestClient::awaitSession) until it arrives, the backend refuses the
  // sign-in or the bound has passed. While the backend gives no answer the sign-in is made again
  // after a pause, so that a sign-in made while it was down still ends with a session once it is
  // back: each unanswered attempt lets what waited go (to fail as the backend cannot be reached),
  // and requests made after it wait for the next attempt. A newer credential replaces one still
  // waiting.
  void open(nlohmann::json credential);

 private:
  void ask();

  RestClient& rest_;
  UnansweredRetry retry_;
  std::int64_t waitBoundMs_;
  nlohmann::json credential_;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::backend
