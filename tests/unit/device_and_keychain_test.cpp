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

// A directory answer in another encoding hands the keychain bytes that are no UTF-8; they must
// come back as they went in, and must not spoil the writes that follow.
TEST(FileKeychain, KeepsAnyBytesAndTheWritesAfterThem) {
  qmv::testing::TempDir dir;
  const auto file = dir.path() / "keychain.json";
  const std::string secrets[] = {
      "contrase\xF1"
      "a",
      std::string("a\0b\xFF\xFE", 5), "\"q\\\n", "", "pw-ñ-123"};
  for (const std::string& secret : secrets) {
    SCOPED_TRACE(::testing::PrintToString(secret));
    {
      FileKeychain keychain(file);
      ASSERT_TRUE(keychain.write("profile-password", secret));
      ASSERT_TRUE(keychain.write("later", "written after it"));
    }
    FileKeychain reopened(file);
    EXPECT_EQ(reopened.read("profile-password"), secret);
    EXPECT_EQ(reopened.read("later"), "written after it");
  }
}

TEST(FileKeychain, ReadsTheFilesOfEarlierVersions) {
  qmv::testing::TempDir dir;
  const auto file = dir.path() / "keychain.json";
  ASSERT_TRUE(writeFileAtomically(file, R"({"profile-password":"pw-ñ-123","other":7})"));
  FileKeychain keychain(file);
  EXPECT_EQ(keychain.read("profile-password"), "pw-ñ-123");
  EXPECT_FALSE(keychain.read("other"));
  ASSERT_TRUE(keychain.write("another", "x\xE9"));
  EXPECT_EQ(FileKeychain(file).read("profile-password"), "pw-ñ-123");
}

}  // namespace
}  // namespace qmv::engine
