#include <gtest/gtest.h>

#include "engine/device.h"
#include "engine/file_keychain.h"
#include "engine/files.h"
#include "support/temp_dir.h"

namespace qmv::engine {
namespace {

TEST(Device, IdentifierIsCreatedOncePerDataFolder) {
  qmv::testing::TempDir first, second;
  const Device a = openDevice(first.path(), "ios", "QMV Text");
  const Device again = openDevice(first.path(), "ios", "QMV Text");
  const Device other = openDevice(second.path(), "android", "QMV Text");
  EXPECT_FALSE(a.deviceId.empty());
  EXPECT_EQ(a.deviceId, again.deviceId);
  EXPECT_NE(a.deviceId, other.deviceId);
  EXPECT_TRUE(std::filesystem::is_directory(a.documentsDir));
  EXPECT_TRUE(std::filesystem::is_directory(a.temporaryDir));
  EXPECT_EQ(other.platform, "android");
}

TEST(FileKeychain, SecretsSurviveARestartInAFileOnlyItsOwnerReads) {
  qmv::testing::TempDir dir;
  const auto file = dir.path() / "keychain.json";
  {
    FileKeychain keychain(file);
    EXPECT_FALSE(keychain.read("profile-password"));
    ASSERT_TRUE(keychain.write("profile-password", "pw-ñ-123"));
  }
  const auto perms = std::filesystem::status(file).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  FileKeychain reopened(file);
  EXPECT_EQ(reopened.read("profile-password"), "pw-ñ-123");
  ASSERT_TRUE(reopened.remove("profile-password"));
  EXPECT_FALSE(FileKeychain(file).read("profile-password"));

  ASSERT_TRUE(writeFileAtomically(file, "not json"));
  EXPECT_FALSE(FileKeychain(file).read("profile-password"));
}

}  // namespace
}  // namespace qmv::engine
