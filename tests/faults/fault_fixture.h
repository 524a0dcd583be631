#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/e2e_phone.h"
#include "support/live_backend.h"
#include "support/own_devserver.h"
#include "support/scripted_directory.h"

namespace qmv::testing {

// The instance every test of this binary crashes and brings back; started once for the binary.
OwnDevserver& faultDevserver();

// Phones of the demo practice against the binary's own instance. Their directory is the instance's
// behind a ScriptedDirectory, which answers from its last answers while the Node process is
// down, so a crash of Parse Server leaves sign-in with its directory as a phone on a real network
// would. After every test the instance runs whole again.
class FaultTest : public ::testing::Test {
 protected:
  FaultTest();
  void TearDown() override;

  // The app's settings for this instance. The phone reads the directory through the backend,
  // which reads it at the instance's own address: the scripted directory stands in front of it
  // for the backend only once the instance's backend is pointed at the scripted one.
  core::Settings phoneSettings() const;

  // The profile file on the phone's disk is a whole JSON object that still names its user.
  static ::testing::AssertionResult profileIsValid(E2EPhone& phone, const std::string& username);
  // The busy indicator goes off (the flow's last answer may still be on its way).
  bool busyEnds(E2EPhone& phone);
  // The alert with the title, when one is open.
  static const engine::OpenAlert* openAlert(E2EPhone& phone, const std::string& title);

  // A push to the phone's user channel reaches it through the gateway, without a restart of the
  // app.
  ::testing::AssertionResult hearsPushOn(E2EPhone& phone, const std::string& channel);
  // The parent sends a text to the therapist, sees it delivered and finds it stored.
  ::testing::AssertionResult sendsAndIsDelivered(E2EPhone& parent, long long therapist);

  LiveBackend live;
  ScriptedDirectory directory;
  static constexpr std::chrono::seconds kPushBound{45};
};

}  // namespace qmv::testing
