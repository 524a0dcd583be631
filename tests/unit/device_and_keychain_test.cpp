#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "engine/device.h"
#include "engine/file_keychain.h"
#include "engine/files.h"
#include "engine/pending_keychain.h"
#include "engine/qt/secret_keychain.h"
#include "support/fake_keychain.h"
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

// The secret service keeps what storedSecret gives it and hands it back to secretFromStored.
TEST(SecretKeychain, AnySecretSurvivesAndTextEntriesWrittenBeforeReadBack) {
  const std::string latin1Password(
      "contrase\xF1"
      "a",
      9);
  const std::string brokenUtf8("\xC3(\xFF\xFE", 4);
  const std::string withNul("a\0b", 3);
  for (const std::string& secret : {latin1Password, brokenUtf8, withNul, std::string("demo1234")}) {
    EXPECT_EQ(secretFromStored(storedSecret(secret)), secret);
  }
  // Entries of earlier runs were stored as texts; the service gives their UTF-8 bytes back.
  const std::string earlier = "se\xC3\xB1or-\xF0\x9F\x94\x91";
  EXPECT_EQ(secretFromStored(QString::fromStdString(earlier).toUtf8()), earlier);
}

// The store behind a keychain opened while its secret service is still being probed.
TEST(PendingKeychain, WritesWaitForTheStoreAndOnlyReadsOfOtherSecretsWaitForIt) {
  auto* store = new qmv::testing::FakeKeychain;
  store->secrets = {{"profile-password", "stored"}, {"gone", "old"}};
  int waits = 0;
  PendingKeychain keychain([&]() -> std::unique_ptr<Keychain> {
    ++waits;
    return std::unique_ptr<Keychain>(store);
  });

  keychain.write("new", "typed");
  keychain.remove("gone");
  EXPECT_EQ(keychain.read("new"), "typed");
  EXPECT_FALSE(keychain.read("gone"));
  EXPECT_EQ(waits, 0);

  EXPECT_EQ(keychain.read("profile-password"), "stored");
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(store->secrets,
            (std::map<std::string, std::string>{{"new", "typed"}, {"profile-password", "stored"}}));
  keychain.write("later", "x");
  EXPECT_EQ(store->secrets.at("later"), "x");
  EXPECT_EQ(keychain.read("profile-password"), "stored");
  EXPECT_EQ(waits, 1);
}

// The probe answers on its own, before anyone reads: what was written reaches the store then,
// and nothing waits afterwards.
TEST(PendingKeychain, StoreHandedOverWithoutAReadGetsTheEarlyWrites) {
  PendingKeychain keychain([]() -> std::unique_ptr<Keychain> {
    ADD_FAILURE() << "waited for a store that was handed over";
    return nullptr;
  });
  keychain.write("profile-password", "typed");
  auto store = std::make_unique<qmv::testing::FakeKeychain>();
  auto* seen = store.get();
  keychain.settle(std::move(store));
  EXPECT_EQ(seen->secrets.at("profile-password"), "typed");
  keychain.settle(std::make_unique<qmv::testing::FakeKeychain>());  // a late second answer
  EXPECT_EQ(keychain.read("profile-password"), "typed");
}

}  // namespace
}  // namespace qmv::engine
