#include "engine/qt/secret_keychain.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform.h"
#include "engine/qt/qt_application.h"
#include "engine/qt/qt_graphics.h"
#include "engine/qt/qt_loop.h"
#include "support/live_backend.h"
#include "support/temp_dir.h"

namespace qmv::engine {
namespace {

using qmv::testing::LiveBackend;

// The environment variable set to `value` (unset when none) for as long as it lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = was;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedVariable() { was_ ? setenv(name_, was_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> was_;
};

// A phone on the Qt loop with the platform's keychain (the tests otherwise keep secrets in a
// file) and a session bus that cannot be reached, so that the probe of the secret service fails
// at once and the private file is chosen, whatever desktop runs the tests.
class SecretKeychainTest : public ::testing::Test {
 protected:
  SecretKeychainTest() { ensureQtApplication(); }

  std::filesystem::path privateFile() const { return folder.path() / "keychain.json"; }

  ScopedVariable platformKeychain{"QMV_FILE_KEYCHAIN", nullptr};
  ScopedVariable unreachableBus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qmv-no-bus"};
  LiveBackend live;  // only for its bounded wait on the Qt loop
  testing::TempDir folder;
  QtLoop loop;
  QtGraphics graphics{folder.path()};
  Platform platform{loop, graphics, *findDeviceProfile("iphone")};
};

TEST_F(SecretKeychainTest, TheServiceIsAskedOnceTheFirstScreenIsOut) {
  const auto keychain = openKeychain(folder.path(), platform);
  keychain->write("sessionToken", "r:abc");
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
  EXPECT_FALSE(std::filesystem::exists(privateFile())) << "the store was chosen before the frame";

  platform.firstFrameDrawn();
  ASSERT_TRUE(live.waitUntil([&] { return std::filesystem::exists(privateFile()); }))
      << "no store after the frame";
  EXPECT_EQ(keychain->read("sessionToken"), "r:abc");
}

TEST_F(SecretKeychainTest, AReadBeforeTheFirstFrameAsksTheServiceItself) {
  const auto keychain = openKeychain(folder.path(), platform);
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(keychain->read("sessionToken"), std::nullopt);
  // The longest wait for the service is three seconds; a probe never started would take them all.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
  keychain->write("sessionToken", "r:abc");
  EXPECT_TRUE(std::filesystem::exists(privateFile()));
}

}  // namespace
}  // namespace qmv::engine
