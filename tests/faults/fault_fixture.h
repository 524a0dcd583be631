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

// Phones of the demo practice against the binary's own instance. The instance's backend reads its
// directory through a ScriptedDirectory, which shapes the directory's answers by the fault of the
// moment and answers from its last answers while the Node process that serves the directory is
// down. After every test the instance runs whole again.
class FaultTest : public ::testing::Test {
 protected:
  FaultTest();
  void TearDown() override;

  // The app's settings for this instance.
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
