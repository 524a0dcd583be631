#include "core/profile_store.h"

#include <gtest/gtest.h>

#include "engine/files.h"
#include "support/fake_keychain.h"
#include "support/temp_dir.h"

namespace qmv::core {
namespace {

using nlohmann::json;

class ProfileStoreTest : public ::testing::Test {
 protected:
  void writeProfile(const std::string& content) {
    ASSERT_TRUE(engine::writeFileAtomically(store.file(), content));
  }
  json onDisk() { return json::parse(*engine::readFile(store.file())); }

  qmv::testing::TempDir dir;
  qmv::testing::FakeKeychain keychain;
  ProfileStore store{dir.path(), keychain};
};

TEST_F(ProfileStoreTest, NearEmptyOrMissingFileIsReplacedByDefaults) {
  for (const std::string& content :
       {std::string(), std::string("{}"), std::string("{\"a\":1234}")}) {
    SCOPED_TRACE("content " + content);
    if (content.empty()) {
      std::filesystem::remove(store.file());
    } else {
      writeProfile(content);
    }
    const json profile = store.loadGameData();
    EXPECT_EQ(profile, ProfileStore::defaults());
    json expectedOnDisk = ProfileStore::defaults();
    expectedOnDisk.erase("password");
    EXPECT_EQ(onDisk(), expectedOnDisk);
  }
}

TEST_F(ProfileStoreTest, ElevenByteObjectIsReturnedAsItIs) {
  writeProfile("{\"a\":12345}");  // 11 bytes
  EXPECT_EQ(store.loadGameData(), json({{"a", 12345}}));
  EXPECT_EQ(onDisk(), json({{"a", 12345}}));
}

TEST_F(ProfileStoreTest, PasswordLivesInTheKeychainNotTheFile) {
  json profile = ProfileStore::defaults();
  profile["username"] = "Peña";
  profile["password"] = "s3cret-pass";
  ASSERT_TRUE(store.saveGameData(profile));

  EXPECT_FALSE(onDisk().contains("password"));
  EXPECT_EQ(engine::readFile(store.file())->find("s3cret"), std::string::npos);
  EXPECT_EQ(store.loadGameData(), profile);
}

TEST_F(ProfileStoreTest, LegacyPasswordKeyIsTakenOverAndDroppedAtNextSave) {
  writeProfile(R"({"username":"ana","password":"old-pass","parentID":12})");
  json profile = store.loadGameData();
  EXPECT_EQ(profile["password"], "old-pass");
  EXPECT_EQ(keychain.secrets.begin()->second, "old-pass");

  ASSERT_TRUE(store.saveGameData(profile));
  EXPECT_FALSE(onDisk().contains("password"));
  EXPECT_EQ(store.loadGameData()["password"], "old-pass");
}

TEST_F(ProfileStoreTest, ScreensThatReloadBeforeEachChangeKeepBothChanges) {
  store.loadGameData();
  json first = store.loadGameData();
  first["langPreference"] = "spanish";
  store.saveGameData(first);
  json second = store.loadGameData();
  second["firstOpen"] = true;
  store.saveGameData(second);

  const json result = store.loadGameData();
  EXPECT_EQ(result["langPreference"], "spanish");
  EXPECT_EQ(result["firstOpen"], true);
}

TEST_F(ProfileStoreTest, UnreadableFileIsKeptAsideAndDefaultsWritten) {
  const std::string garbage = "this is not a profile at all";
  writeProfile(garbage);
  EXPECT_EQ(store.loadGameData(), ProfileStore::defaults());

  auto aside = store.file();
  aside += ".unreadable-1";
  EXPECT_EQ(engine::readFile(aside), garbage);
  EXPECT_TRUE(onDisk().is_object());

  writeProfile("[1, 2, 3, 4, 5, 6]");  // JSON, but not a record
  store.loadGameData();
  auto second = store.file();
  second += ".unreadable-2";
  EXPECT_EQ(engine::readFile(second), "[1, 2, 3, 4, 5, 6]");
}

}  // namespace
}  // namespace qmv::core
