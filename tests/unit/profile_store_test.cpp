/*
 * Exercises ProfileStore against a real temporary directory and a fake keychain. One profile
 * record is split in two: the password goes to the keychain, the rest to a JSON file.
 * loadGameData() joins the halves and replaces a file it can't use, saveGameData() takes a whole
 * record, and view() gives the file's fields without the password. Many tests write the file
 * themselves, so the store has to notice that what it remembers is old. A FullDisk object makes
 * saves fail for as long as it lives.
 */
#include "core/profile_store.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/files.h"
#include "support/fake_keychain.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"

namespace qmv::core {
namespace {

using nlohmann::json;

class ProfileStoreTest : public ::testing::Test {
 protected:
  // Writes past the store, which gets no word of the change. A failed ASSERT_TRUE here leaves only
  // this helper; the calling test runs on.
  void writeProfile(const std::string& content) {
    ASSERT_TRUE(engine::writeFileAtomically(store.file(), content));
  }
  json onDisk() { return json::parse(*engine::readFile(store.file())); }
  // Moves the file's modification time back, as if it had been written that long ago.
  void age(std::chrono::seconds by) {
    std::filesystem::last_write_time(store.file(),
                                     std::filesystem::file_time_type::clock::now() - by);
  }

  qmv::testing::TempDir dir;
  qmv::testing::FakeKeychain keychain;
  // Declared last because it is built from the two members above; destruction runs in reverse, so
  // both outlive it.
  ProfileStore store{dir.path(), keychain};
};

TEST_F(ProfileStoreTest, NearEmptyOrMissingFileIsReplacedByDefaults) {
  // Ten bytes is the longest content still replaced: {"a":1234} counts 10, although it is a valid
  // object.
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

TEST_F(ProfileStoreTest, AProfileThatCannotBeSavedLeavesTheStoredOneWhole) {
  json before = ProfileStore::defaults();
  before["username"] = "ana.pena";
  before["password"] = "ana-pass";
  ASSERT_TRUE(store.saveGameData(before));
  // Both halves differ from the stored record, so a save that changed the keychain and then failed
  // on the file would show up as ana.pena with lucia-pass.
  json other = before;
  other["username"] = "lucia";
  other["password"] = "lucia-pass";
  {
    qmv::testing::FullDisk full;
    EXPECT_FALSE(store.saveGameData(other));
  }
  EXPECT_EQ(store.loadGameData(), before) << "the user and the password stay the stored one's";
}

// The listener hears a failing save once, until a save succeeds again; a failed save leaves the
// stored file byte for byte and no piece of the new one beside it.
TEST_F(ProfileStoreTest, SavingThatBeginsToFailIsHeardOncePerRunOfFailures) {
  int heard = 0;
  // The subscription lasts only as long as this handle, so it is kept in a variable though nothing
  // reads it.
  const auto failures = store.onSaveFailing([&heard] { ++heard; });
  json profile = ProfileStore::defaults();
  // heardAfter is a running total. Save 2 fails and raises it to 1, saves 3 and 4 belong to the
  // same run and add nothing, save 5 succeeds and ends the run, so save 6 is heard again and makes
  // it 2.
  const struct {
    bool diskFull;
    int heardAfter;
  } steps[] = {{false, 0}, {true, 1}, {true, 1}, {true, 1}, {false, 1}, {true, 2}, {false, 2}};
  int n = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE("save " + std::to_string(++n));
    // A new name for each save makes a write visible: if failing save 2 got through, the file
    // would hold user-2 instead of user-1.
    profile["username"] = "user-" + std::to_string(n);
    const auto before = engine::readFile(store.file());
    if (step.diskFull) {
      {
        qmv::testing::FullDisk full;
        EXPECT_FALSE(store.saveGameData(profile));
      }
      EXPECT_EQ(engine::readFile(store.file()), before);
    } else {
      EXPECT_TRUE(store.saveGameData(profile));
    }
    EXPECT_EQ(heard, step.heardAfter);
    const auto files = std::distance(std::filesystem::directory_iterator(dir.path()),
                                     std::filesystem::directory_iterator());
    EXPECT_EQ(files, 1) << "only the profile itself";
  }
}

TEST_F(ProfileStoreTest, AFailureListenerHearsNothingOnceItsSubscriptionIsGone) {
  int first = 0;
  int second = 0;
  auto replaced = store.onSaveFailing([&first] { ++first; });
  {
    const auto current = store.onSaveFailing([&second] { ++second; });
    replaced.reset();  // the replaced one's end leaves its successor
    qmv::testing::FullDisk full;
    EXPECT_FALSE(store.saveGameData(ProfileStore::defaults()));
  }
  // A success ends the run of failures. Without it the next failing save would be silent anyway,
  // and a count still at 1 would prove nothing about the ended subscription.
  ASSERT_TRUE(store.saveGameData(ProfileStore::defaults()));
  qmv::testing::FullDisk full;
  EXPECT_FALSE(store.saveGameData(ProfileStore::defaults()));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(ProfileStoreTest, LegacyPasswordMovesToTheKeychainAndLeavesTheFileAtOnce) {
  writeProfile(R"({"username":"ana","password":"old-pass","parentID":12})");
  EXPECT_EQ(store.view().username, "ana");
  EXPECT_EQ(keychain.secrets.begin()->second, "old-pass");
  EXPECT_FALSE(onDisk().contains("password"));
  EXPECT_EQ(onDisk()["username"], "ana");
  EXPECT_EQ(store.loadGameData()["password"], "old-pass");
}

// The view (all the login screen's first frame needs) never asks the keychain, which may still
// be waiting for its secret service; the record does.
TEST_F(ProfileStoreTest, ViewNeverReadsTheKeychainTheRecordDoes) {
  struct CountingKeychain : qmv::testing::FakeKeychain {
    std::optional<std::string> read(const std::string& key) override {
      ++reads;
      return FakeKeychain::read(key);
    }
    int reads = 0;
  } counting;
  counting.secrets["profile-password"] = "kept";
  // Shares the directory with the fixture's store, so writeProfile(), which uses store.file(),
  // writes the very file that this one reads.
  ProfileStore fresh{dir.path(), counting};
  writeProfile(R"({"username":"ana","parentID":12})");
  EXPECT_EQ(fresh.view().username, "ana");
  EXPECT_EQ(counting.reads, 0);
  EXPECT_EQ(fresh.loadGameData()["password"], "kept");
  EXPECT_EQ(counting.reads, 1);
}

TEST_F(ProfileStoreTest, ScreensThatReloadBeforeEachChangeKeepBothChanges) {
  store.loadGameData();
  json first = store.loadGameData();
  first["langPreference"] = "spanish";
  store.saveGameData(first);
  // Picks up the language saved above. A save replaces the whole record, so saving a copy loaded
  // earlier would put the old language back.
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

  // Set aside like the garbage because it is no object. The number moves on to 2, which leaves the
  // first kept copy alone.
  writeProfile("[1, 2, 3, 4, 5, 6]");  // JSON, but not a record
  store.loadGameData();
  auto second = store.file();
  second += ".unreadable-2";
  EXPECT_EQ(engine::readFile(second), "[1, 2, 3, 4, 5, 6]");
}

// Two records of one size, so that only the content tells them apart.
const std::string kAnaInEnglish = R"({"username":"ana","parentID":501,"langPreference":"english"})";
const std::string kEvaInSpanish = R"({"username":"eva","parentID":502,"langPreference":"spanish"})";

TEST_F(ProfileStoreTest, LoadsSeeAFileWrittenBehindTheStoresBack) {
  ASSERT_EQ(kAnaInEnglish.size(), kEvaInSpanish.size());
  // Right after a save, the new file's time may be too close to the old one to tell them apart. In
  // the other round the store has already read an hour-old file and must drop what it remembers.
  for (const bool longAfter : {false, true}) {
    SCOPED_TRACE(longAfter ? "long after the store read it" : "right after the store wrote it");
    ASSERT_TRUE(store.saveGameData(json::parse(kAnaInEnglish)));
    if (longAfter) {
      age(std::chrono::hours(1));
      ASSERT_EQ(store.view().username, "ana");
    }
    writeProfile(kEvaInSpanish);

    EXPECT_EQ(store.loadGameData()["username"], "eva");
    const ProfileView view = store.view();
    EXPECT_EQ(view.parentID, 502);
    EXPECT_EQ(view.language, Language::Spanish);
  }
}

TEST_F(ProfileStoreTest, SettledFileIsNotReadAgainUntilItsStampChanges) {
  writeProfile(kAnaInEnglish);
  age(std::chrono::hours(1));
  const auto written = std::filesystem::last_write_time(store.file());
  ASSERT_EQ(store.view().username, "ana");

  // The same size and time: nothing that a look at the file, short of reading it, can tell.
  writeProfile(kEvaInSpanish);
  std::filesystem::last_write_time(store.file(), written);
  // Still ana though the file says eva: the outdated answer proves that the store did not read
  // again.
  EXPECT_EQ(store.view().username, "ana");

  // The file still looks about an hour old, so it is the changed stamp, not a recent one, that
  // brings the new read.
  std::filesystem::last_write_time(store.file(), written + std::chrono::seconds(1));
  EXPECT_EQ(store.view().username, "eva");
}

TEST_F(ProfileStoreTest, ViewFollowsEverySave) {
  json profile = store.loadGameData();
  profile["visitor"] = true;
  profile["langPreference"] = "english";
  ASSERT_TRUE(store.saveGameData(profile));
  // No load comes in between: the save itself must keep view() from answering with the earlier
  // record.
  EXPECT_TRUE(store.view().visitor);
  EXPECT_EQ(store.view().language, Language::English);

  // A record that the load rule replaces is replaced at the next load, not remembered.
  ASSERT_TRUE(store.saveGameData(json::object()));
  EXPECT_FALSE(store.view().visitor);
  EXPECT_EQ(store.loadGameData(), ProfileStore::defaults());
}

}  // namespace
}  // namespace qmv::core
